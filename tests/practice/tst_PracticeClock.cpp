/*
 * Drives a practice run's clock by hand and checks what its end leaves behind: the boxes shown,
 * the lines in the settings file, the state and the calls to the host. A test builds a fixture,
 * loads the best records where they matter, puts hits, misses and totals straight into the state,
 * then ticks past the time limit or calls ExitRun. No real waiting is needed, since one ClockTick
 * stands for one second and the date is fixed. The two-copies test joins two fixtures on one file,
 * and the level test runs several clocks over one shared history.
 */
#include "practice/PracticeClock.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "settings/SettingsStore.h"
#include "support/ServicesFixture.h"
#include "support/CoreSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Only counts the calls and closes nothing, so a test can go on calling the clock after the run
// has ended and still see a second close or timer stop.
class RecordingHost final : public RunHost
{
public:
    void stopTimer() override { ++timerStops; }
    void closeRun() override { ++closes; }
    int timerStops = 0;
    int closes = 0;
};

const QString kUser = QStringLiteral("abcd");
// Field order is hits, misses, score, date, time. The zero score is what a first run has to beat.
const QString kSeed = QStringLiteral("0,0,0,00/00/00,00:00:00");

// One run's world: a settings file with one registered user, the state and the doubles.
struct RunFixture
{
    // Seeds the file before any test code runs. The state is filled in after the clock is
    // constructed, so the clock has to read user, mode and course from the shared state when it
    // needs them.
    explicit RunFixture(Drill drill, int16_t timeMode = 0, int16_t course = 0)
        : settings(dir.filePath(QStringLiteral("kibarin.ini"))),
          clock(drill, state, settings, boxes, host, now)
    {
        state.CurrentUser = kUser;
        state.TimeMode = static_cast<TimeModeValue>(timeMode);
        state.CourseNo = course;
        const DrillProfile& profile = profileOf(drill);
        QList<SettingWrite> seed{{kUser, QStringLiteral("TOTAL_HIT"), QStringLiteral("0")},
                                 {kUser, QStringLiteral("TOTAL_USE"), QStringLiteral("0")}};
        // Only the two timed modes have stored records, so an unlimited run gets no seeded lines.
        for (const TimeModeValue mode : {TimeModeValue::Seconds30, TimeModeValue::Minute})
            for (int c = 0; c < profile.courseCount; ++c)
                seed.append({profile.recordSection(mode, kUser), profile.recordKey(c), kSeed});
        settings.WriteSettings(seed);
    }

    // Calls the clock directly, so a count of 31 is the 31st second of the run without any timer.
    void tick(int count)
    {
        for (int i = 0; i < count; ++i)
            clock.ClockTick();
    }
    // The fallback text makes an absent key differ from one stored empty.
    QString read(const QString& section, const QString& key) const
    {
        return settings.ReadSetting(section, key, QStringLiteral("missing"));
    }

    // Members are built in this order and destroyed in reverse: the folder must exist before the
    // settings take a path in it, and the clock comes last because it is handed the others.
    QTemporaryDir dir;
    AppState state;
    SettingsStore settings;
    FakeMessageBoxes boxes;
    RecordingHost host;
    // Appears in a stored record as 26/12/20,09:05:07, with two-digit year and padded hour.
    FixedDateTime now{QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7))};
    PracticeClock clock;
};

} // namespace

class tst_PracticeClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void timedRunEndsOnTheTickAfterItsTime_data();
    void timedRunEndsOnTheTickAfterItsTime();
    void unlimitedRunCountsNoSeconds();
    void resultAndRecordBoxes_data();
    void resultAndRecordBoxes();
    void newBestIsStoredUnderItsCourseKey_data();
    void newBestIsStoredUnderItsCourseKey();
    void runEndsExactlyOnce();
    void exitSavesTotalsAndShowsTheAverage();
    void exitNeverStoresARecord();
    void japaneseRunWritesOnlyTheTotals();
    void loadBestRecords_data();
    void loadBestRecords();
    void twoCopiesOfOneUserKeepBothRuns_data();
    void twoCopiesOfOneUserKeepBothRuns();
    void recordNotWrittenIsNotAnnounced();
    void levelPassedIsToldOnceAndKept();
};

void tst_PracticeClock::timedRunEndsOnTheTickAfterItsTime_data()
{
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<int>("lastQuietTick");
    // Tick 30 still belongs to the run; the end comes on the tick that finds the 30 seconds
    // already used up.
    QTest::newRow("30 seconds ends on the 31st tick") << 0 << 30;
    QTest::newRow("one minute ends on the 61st tick") << 1 << 60;
}

void tst_PracticeClock::timedRunEndsOnTheTickAfterItsTime()
{
    QFETCH(int, timeMode);
    QFETCH(int, lastQuietTick);
    RunFixture run(Drill::Position, static_cast<int16_t>(timeMode));
    run.tick(lastQuietTick);
    // Checked one tick early, so a run that ends on tick 30 instead of 31 fails here.
    QCOMPARE(run.boxes.shown.size(), 0);
    QCOMPARE(run.state.ElapsedSeconds, lastQuietTick);
    run.tick(1);
    QCOMPARE(run.host.closes, 1);
    QCOMPARE(run.host.timerStops, 1);
    // The end resets the count, so the 31 is never left in the state.
    QCOMPARE(run.state.ElapsedSeconds, 0);
}

// Time mode 2 has no limit. The seconds stay at 0 through 500 ticks, far beyond both limits, so
// nothing can bring about an end.
void tst_PracticeClock::unlimitedRunCountsNoSeconds()
{
    RunFixture run(Drill::Word, 2);
    run.tick(500);
    QCOMPARE(run.state.ElapsedSeconds, 0);
    QCOMPARE(run.host.closes, 0);
    QVERIFY(run.boxes.shown.isEmpty());
}

void tst_PracticeClock::resultAndRecordBoxes_data()
{
    QTest::addColumn<int>("drill");
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("misses");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("newRecord");
    QTest::newRow("position 30 s with a new record")
        << int(Drill::Position) << 0 << 12 << 2 << QStringLiteral("３０秒モード")
        << QStringLiteral("ヒット : 12\r\nミス    : 2\r\nスコア : 10") << true;
    // The score is hits less misses but not below zero: 3 - 7 gives 0, which does not beat the
    // seeded 0, so no record box follows.
    QTest::newRow("word one minute, more misses than hits scores 0")
        << int(Drill::Word) << 1 << 3 << 7 << QStringLiteral("単語１分モード")
        << QStringLiteral("ヒット : 3\r\nミス    : 7\r\nスコア : 0") << false;
    // The speed comes from the hits, not the score: 75 / 30 = 2.5, where the score of 70 would
    // give 2.3. A score of 70 still brings no record box in this drill.
    QTest::newRow("Japanese 30 s tells the speed and never a record")
        << int(Drill::Japanese) << 0 << 75 << 5 << QStringLiteral("日本語３０秒モード")
        << QStringLiteral("ヒット : 75\r\nミス    : 5\r\nスコア : 70\r\n速さ    : 2.5 打/秒") << false;
    // 100 / 60 = 1.67 is shown rounded to one decimal, 1.7.
    QTest::newRow("Japanese one minute")
        << int(Drill::Japanese) << 1 << 100 << 0 << QStringLiteral("日本語１分モード")
        << QStringLiteral("ヒット : 100\r\nミス    : 0\r\nスコア : 100\r\n速さ    : 1.7 打/秒") << false;
    // A score of 0 only equals the seeded record, and a record has to be beaten.
    QTest::newRow("word 30 s, nothing typed")
        << int(Drill::Word) << 0 << 0 << 0 << QStringLiteral("単語３０秒モード")
        << QStringLiteral("ヒット : 0\r\nミス    : 0\r\nスコア : 0") << false;
}

void tst_PracticeClock::resultAndRecordBoxes()
{
    QFETCH(int, drill);
    QFETCH(int, timeMode);
    QFETCH(int, hits);
    QFETCH(int, misses);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, newRecord);
    RunFixture run(static_cast<Drill>(drill), static_cast<int16_t>(timeMode));
    // The stored records are loaded first, as at the start of a run, so that the end has something
    // to compare the score with.
    run.clock.LoadBestRecords();
    run.state.HitCount = static_cast<int16_t>(hits);
    run.state.MissCount = static_cast<int16_t>(misses);
    run.tick(timeMode == 0 ? 31 : 61);

    // The order matters too: the result box comes first and the record notice, under the same
    // title, last.
    QCOMPARE(run.boxes.shown.size(), newRecord ? 2 : 1);
    const MessageBoxRequest& result = run.boxes.shown.first();
    QCOMPARE(result.title, title);
    QCOMPARE(result.text, text);
    QCOMPARE(result.icon, BoxIcon::None);
    QCOMPARE(result.buttons, BoxButtons::Ok);
    if (newRecord) {
        QCOMPARE(run.boxes.shown.last().text, QStringLiteral("記録更新しました！"));
        QCOMPARE(run.boxes.shown.last().title, title);
        QCOMPARE(run.boxes.shown.last().icon, BoxIcon::None);
    }
}

void tst_PracticeClock::newBestIsStoredUnderItsCourseKey_data()
{
    QTest::addColumn<int>("drill");
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<int>("course");
    QTest::addColumn<int>("storedScore");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Hits 9, misses 1, score 9 - 1 = 8, then the fixed date and time.
    const QString fresh = QStringLiteral("9,1,8,26/12/20,09:05:07");
    // Courses count from 0 and keys from 1, so course 7 is stored under 8REC. The mode picks the
    // section, SCORE30 or SCORE60.
    QTest::newRow("row group 7, 30 s") << int(Drill::Position) << 0 << 7 << 0
                                       << QStringLiteral("SCORE30:abcd") << QStringLiteral("8REC") << fresh;
    QTest::newRow("row group 0, one minute")
        << int(Drill::Position) << 1 << 0 << 0 << QStringLiteral("SCORE60:abcd") << QStringLiteral("1REC")
        << fresh;
    QTest::newRow("word list 0, one minute")
        << int(Drill::Word) << 1 << 0 << 0 << QStringLiteral("TANGO60:abcd") << QStringLiteral("1TAN")
        << fresh;
    QTest::newRow("word list 8, 30 s") << int(Drill::Word) << 0 << 8 << 0 << QStringLiteral("TANGO30:abcd")
                                       << QStringLiteral("9TAN") << fresh;
    // The stored score of 8 equals the new one. Hits, misses and score would be the same either
    // way, so only the old date shows that the line was not rewritten.
    QTest::newRow("equal score keeps the old record")
        << int(Drill::Word) << 0 << 3 << 8 << QStringLiteral("TANGO30:abcd") << QStringLiteral("4TAN")
        << QStringLiteral("9,1,8,99/01/01,01:02:03");
}

void tst_PracticeClock::newBestIsStoredUnderItsCourseKey()
{
    QFETCH(int, drill);
    QFETCH(int, timeMode);
    QFETCH(int, course);
    QFETCH(int, storedScore);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    RunFixture run(static_cast<Drill>(drill), static_cast<int16_t>(timeMode), static_cast<int16_t>(course));
    // Replaces the seeded line before the load, so the clock starts the run knowing this record.
    if (storedScore > 0)
        run.settings.WriteSetting(section, key, QStringLiteral("9,1,8,99/01/01,01:02:03"));
    run.clock.LoadBestRecords();
    run.state.HitCount = 9;
    run.state.MissCount = 1;
    // The clock stores this total as it stands: 1234 is expected below, not 1234 + 9, so adding
    // the hits to the total is not the clock's task.
    run.state.TotalHits = 1234;
    run.state.TotalUses = 10;
    run.tick(timeMode == 0 ? 31 : 61);

    QCOMPARE(run.read(section, key), expected);
    QCOMPARE(run.read(kUser, QStringLiteral("TOTAL_HIT")), QStringLiteral("1234"));
    QCOMPARE(run.read(kUser, QStringLiteral("TOTAL_USE")), QStringLiteral("10"));
    QCOMPARE(run.boxes.shown.size(), storedScore > 0 ? 1 : 2);
}

// A box keeps the run's end waiting while further events can still arrive. The end must therefore
// be marked before the first box opens, or the nested calls would start a second end.
void tst_PracticeClock::runEndsExactlyOnce()
{
    RunFixture run(Drill::Position, 0);
    run.clock.LoadBestRecords();
    run.state.HitCount = 5;
    // Ticks and an EXIT that reach the clock while the result box is open, and after it.
    run.boxes.whileOpen = [&run](const MessageBoxRequest&) {
        run.clock.ClockTick();
        run.clock.ExitRun();
    };
    run.tick(31);
    // From here the calls come with no box open. The 100 ticks would be enough for three more
    // 30-second runs if the clock started counting again.
    run.boxes.whileOpen = nullptr;
    run.tick(100);
    run.clock.ExitRun();

    QCOMPARE(run.host.closes, 1);
    QCOMPARE(run.boxes.shown.size(), 2); // result and new record, nothing more
    QVERIFY(run.clock.hasEnded());
}

// The score is 20 - 3 = 17 and the average is total hits per use, 1234 / 10, shown as the whole
// number 123. The totals are saved on this way out as well.
void tst_PracticeClock::exitSavesTotalsAndShowsTheAverage()
{
    RunFixture run(Drill::Word, 2);
    run.state.HitCount = 20;
    run.state.MissCount = 3;
    run.state.TotalHits = 1234;
    run.state.TotalUses = 10;
    run.clock.ExitRun();

    QCOMPARE(run.boxes.shown.size(), 1);
    QCOMPARE(run.boxes.shown.first().title, QStringLiteral("単語練習 EXIT"));
    QCOMPARE(run.boxes.shown.first().text,
             QStringLiteral("ヒット　：　20\r\nミス　　：　3\r\nスコア　：　17\r\n\r\n平均　　：　123"));
    QCOMPARE(run.boxes.shown.first().icon, BoxIcon::None);
    QCOMPARE(run.read(kUser, QStringLiteral("TOTAL_HIT")), QStringLiteral("1234"));
    QCOMPARE(run.read(kUser, QStringLiteral("TOTAL_USE")), QStringLiteral("10"));
    QCOMPARE(run.host.closes, 1);
    QCOMPARE(run.host.timerStops, 0); // an unlimited run has no timer to stop
}

// A score of 50 would beat the seeded 0, but the run is left after 10 of its 30 seconds, so the
// line of course 2, 3REC, must stay as seeded.
void tst_PracticeClock::exitNeverStoresARecord()
{
    RunFixture run(Drill::Position, 0, 2);
    run.clock.LoadBestRecords();
    run.state.HitCount = 50;
    // The EXIT box divides the total hits by the uses, so the count is given a value other than 0.
    run.state.TotalUses = 1;
    run.tick(10);
    run.clock.ExitRun();

    QCOMPARE(run.read(QStringLiteral("SCORE30:abcd"), QStringLiteral("3REC")), kSeed);
    QCOMPARE(run.boxes.shown.first().title, QStringLiteral("ポジション練習 EXIT"));
    // The 10 seconds already counted are cleared, as at a timed end.
    QCOMPARE(run.state.ElapsedSeconds, 0);
    QCOMPARE(run.host.timerStops, 1);
}

void tst_PracticeClock::japaneseRunWritesOnlyTheTotals()
{
    RunFixture timed(Drill::Japanese, 0);
    // Taken before the run, so the comparison below covers the whole file byte by byte and would
    // also catch an added or moved line.
    const QByteArray before = TestSupport::readFile(timed.dir.filePath(QStringLiteral("kibarin.ini")));
    timed.clock.LoadBestRecords();
    timed.state.HitCount = 90;
    timed.state.TotalHits = 90;
    timed.state.TotalUses = 1;
    timed.tick(31);
    QCOMPARE(timed.boxes.shown.size(), 1);
    // The totals count the run, and the file holds nothing else new: its best records are the
    // history's.
    QByteArray expected = before;
    // Replacing text is enough here because the file holds one user, whose two totals were both
    // seeded as 0.
    expected.replace("TOTAL_HIT=0", "TOTAL_HIT=90").replace("TOTAL_USE=0", "TOTAL_USE=1");
    QCOMPARE(TestSupport::readFile(timed.dir.filePath(QStringLiteral("kibarin.ini"))), expected);

    // An ended-by-EXIT run tells its speed over the seconds it lasted.
    RunFixture exited(Drill::Japanese, 1);
    exited.state.HitCount = 20;
    exited.state.TotalHits = 20;
    exited.state.TotalUses = 1;
    // 20 hits in 8 seconds give 2.5; dividing by the mode's full 60 seconds would give 0.3.
    exited.tick(8);
    exited.clock.ExitRun();
    QCOMPARE(exited.boxes.shown.first().title, QStringLiteral("日本語入力練習 EXIT"));
    QCOMPARE(exited.boxes.shown.first().text,
             QStringLiteral("ヒット　：　20\r\nミス　　：　0\r\nスコア　：　20\r\n速さ　　：　2.5 "
                            "打/秒\r\n\r\n平均　　：　20"));
}

void tst_PracticeClock::loadBestRecords_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("hits");
    QTest::addColumn<int>("misses");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    QTest::newRow("seeded line") << kSeed << 0 << 0 << 0 << QStringLiteral("00/00/00")
                                 << QStringLiteral("00:00:00");
    // Only the first four commas separate fields; whatever follows the fourth is the time, so
    // 12:34,56 keeps its comma.
    QTest::newRow("time text with commas loads whole")
        << QStringLiteral("120,3,117,96/05/01,12:34,56") << 120 << 3 << 117 << QStringLiteral("96/05/01")
        << QStringLiteral("12:34,56");
    // A line without the separators gives zeros and empty texts, not the 00/00/00 of a seeded
    // line.
    QTest::newRow("unsplittable line loads as an empty record")
        << QStringLiteral("garbage") << 0 << 0 << 0 << QString() << QString();
    // Values are clamped to the 16-bit range; plain wrapping would turn 99999 into -31073. The
    // score is taken from the line and not worked out again from hits and misses.
    QTest::newRow("number beyond 16 bits saturates") << QStringLiteral("99999,0,-99999,a,b") << 32767 << 0
                                                     << -32768 << QStringLiteral("a") << QStringLiteral("b");
}

void tst_PracticeClock::loadBestRecords()
{
    QFETCH(QString, line);
    QFETCH(int, hits);
    QFETCH(int, misses);
    QFETCH(int, score);
    QFETCH(QString, date);
    QFETCH(QString, time);
    RunFixture run(Drill::Word);
    // The run itself is set to course 0 and 30 seconds, so this also shows that the load fills
    // cells other than the chosen one.
    run.settings.WriteSetting(QStringLiteral("TANGO60:abcd"), QStringLiteral("9TAN"), line);
    run.clock.LoadBestRecords();
    // Indexed by course, then mode: 8 is the course of 9TAN and 1 the one-minute mode of TANGO60.
    const BestRecord& cell = run.state.BestRecords[8][1];
    QCOMPARE(int(cell.hits), hits);
    QCOMPARE(int(cell.misses), misses);
    QCOMPARE(int(cell.score), score);
    QCOMPARE(cell.dateText, date);
    QCOMPARE(cell.timeText, time);
}

void tst_PracticeClock::twoCopiesOfOneUserKeepBothRuns_data()
{
    QTest::addColumn<int>("firstHits");
    QTest::addColumn<int>("secondHits");
    // The second copy loaded a best of 0, so its 8 looks like a record from memory. Only a fresh
    // look at the file shows the 12 stored meanwhile.
    QTest::newRow("the copy that ends last has the lower score") << 12 << 8;
    QTest::newRow("the copy that ends last has the higher score") << 8 << 12;
    QTest::newRow("equal scores keep the first") << 9 << 9;
}

// The same user practising in two copies at once: both runs started from the same stored totals
// and records, and each end must keep the other's.
void tst_PracticeClock::twoCopiesOfOneUserKeepBothRuns()
{
    QFETCH(int, firstHits);
    QFETCH(int, secondHits);
    RunFixture first(Drill::Position, 0, 2);
    RunFixture second(Drill::Position, 0, 2);
    // From here both fixtures read and write the first one's file; the file seeded for the second
    // is left aside.
    second.settings.setPath(first.settings.path());
    // Both copies load and count their use before either ends, so each holds one use and neither
    // knows of the other's run.
    for (RunFixture* run : {&first, &second}) {
        run->clock.LoadBestRecords();
        ++run->state.TotalUses;
    }
    const auto play = [](RunFixture& run, int hits) {
        run.state.HitCount = static_cast<int16_t>(hits);
        run.state.TotalHits += hits;
        run.tick(31);
    };
    play(first, firstHits);
    play(second, secondHits);

    // With 12 and 8 the file must hold 20. A copy that simply wrote its own total would leave 8,
    // and 1 use instead of 2.
    QCOMPARE(first.read(kUser, QStringLiteral("TOTAL_HIT")), QString::number(firstHits + secondHits));
    QCOMPARE(first.read(kUser, QStringLiteral("TOTAL_USE")), QStringLiteral("2"));
    // The copy that ends last also takes the merged totals into its own state.
    QCOMPARE(second.state.TotalHits, firstHits + secondHits);
    QCOMPARE(second.state.TotalUses, 2);
    const int best = std::max(firstHits, secondHits);
    QCOMPARE(first.read(QStringLiteral("SCORE30:abcd"), QStringLiteral("3REC")),
             QStringLiteral("%1,0,%1,26/12/20,09:05:07").arg(best));
    QCOMPARE(first.boxes.shown.size(), 2);
    // The first copy beats the seeded 0 and announces it; the second does so only when it beats
    // what the first stored, so equal scores give the result box alone.
    QCOMPARE(second.boxes.shown.size(), secondHits > firstHits ? 2 : 1);
    QCOMPARE(int(second.state.BestRecords[2][0].score), best);
}

// A score of 30 beats the seeded 0, but the file cannot be written. The record notice has to
// depend on the write having succeeded, while the result box and the close still follow.
void tst_PracticeClock::recordNotWrittenIsNotAnnounced()
{
    RunFixture run(Drill::Word, 1, 4);
    run.clock.LoadBestRecords();
    const QByteArray before = TestSupport::readFile(run.settings.path());
    QVERIFY(QFile::setPermissions(run.settings.path(), QFileDevice::ReadOwner));
    run.state.HitCount = 30;
    run.tick(61);

    QCOMPARE(run.boxes.shown.size(), 1);
    QCOMPARE(run.boxes.shown.first().text, QStringLiteral("ヒット : 30\r\nミス    : 0\r\nスコア : 30"));
    QCOMPARE(TestSupport::readFile(run.settings.path()), before);
    QCOMPARE(run.host.closes, 1);
}

void tst_PracticeClock::levelPassedIsToldOnceAndKept()
{
    ServicesFixture fixture;
    fixture.useFolder();
    fixture.state.DataDir = fixture.folder();
    // Tab-separated, one level per line. The runs below are chosen around the last two numbers:
    // hits in the minute, 30 and 50, and accuracy in percent, 85 and 90.
    TestSupport::writeFile(fixture.folder() + QStringLiteral("levels.txt"),
                           "ポジション・単語\t10級\tポジション\tホームポジション\t30\t85\n"
                           "ポジション・単語\t9級\tポジション\tホームポジション\t50\t90\n");
    fixture.state.CurrentUser = kUser;
    fixture.state.TimeMode = TimeModeValue::Minute;
    // Course 0 is the ホームポジション course that both levels ask for.
    fixture.state.CourseNo = 0;
    const QString title = QStringLiteral("級の認定");
    // One full minute with these figures; the boxes it showed.
    const auto minuteRun = [&](int16_t hits, int16_t misses) {
        // A clock ends once, so each run needs a new one. The history is shared, which is how a
        // later run can know that a level was already passed.
        RecordingHost host;
        PracticeClock clock(Drill::Position, fixture.state, fixture.settings, fixture.boxes, host,
                            fixture.clock, &fixture.history);
        // Leaves only this run's boxes, so last() cannot find a notice from an earlier run. The
        // list is returned as a copy and survives the next clearing.
        fixture.boxes.shown.clear();
        clock.LoadBestRecords();
        fixture.state.HitCount = hits;
        fixture.state.MissCount = misses;
        for (int tick = 0; tick < 61; ++tick)
            clock.ClockTick();
        return fixture.boxes.shown;
    };

    // 40 hits without a miss reach the 30 of 10級 but not the 50 of 9級, so one level is told.
    QList<MessageBoxRequest> shown = minuteRun(40, 0);
    // The result box as it always is, then the notice of its own.
    QCOMPARE(shown.first().text, QStringLiteral("ヒット : 40\r\nミス    : 0\r\nスコア : 40"));
    QCOMPARE(shown.last().title, title);
    QVERIFY2(shown.last().text.contains(QStringLiteral("ポジション・単語の 10級 に合格")),
             qUtf8Printable(shown.last().text));
    // Passed once: the same again, or fast but not accurate enough for 9級, tells nothing.
    QCOMPARE(minuteRun(40, 0).last().title == title, false);
    // 60 hits are enough for 9級, but with 10 misses they are about 86 percent of 70 keys, under
    // the 90 required.
    QCOMPARE(minuteRun(60, 10).last().title == title, false);
    shown = minuteRun(60, 0);
    QVERIFY(shown.last().text.contains(QStringLiteral("9級")));
    // A worse run later keeps the level.
    QCOMPARE(minuteRun(31, 0).last().title == title, false);

    const std::vector<LevelPass> passes = fixture.history.levelPasses(kUser);
    // Five runs leave two passes, in the order they were earned, each with the figures of the run
    // that earned it and not those of a later one.
    QCOMPARE(passes.size(), size_t(2));
    QCOMPARE(passes[0].level, QStringLiteral("10級"));
    QCOMPARE(passes[0].run.hits, 40);
    QCOMPARE(passes[1].level, QStringLiteral("9級"));
    QCOMPARE(passes[1].run.hits, 60);
    QCOMPARE(passes[1].run.seconds, 60);
}

// Runs without a GUI application, which is possible because boxes and host are doubles that open
// no window.
QTEST_GUILESS_MAIN(tst_PracticeClock)
#include "tst_PracticeClock.moc"
