// The practice clock keeps every run that ends in the history, after the settings file and
// without changing anything the run shows or writes.
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/RunLimits.h"
#include "practice/PracticeClock.h"
#include "settings/SettingsStore.h"
#include "users/Registration.h"
#include "support/ServicesFixture.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Stands in for the practice window. There is no timer to stop because Run::end calls ClockTick by
// hand, and closes lets a test tell one close from none or from two.
class QuietHost final : public RunHost
{
public:
    void stopTimer() override {}
    void closeRun() override { ++closes; }
    int closes = 0;
};

const QString kUser = QStringLiteral("山田太郎");

// One run in a data folder with one registered user; withHistory false gives the clock none.
struct Run
{
    // Members are built in the order they are declared, so dir comes before settings, which needs
    // its path, and everything handed to the clock comes before the clock. DataDir is set only in
    // this body, after history was built on state, so the store cannot rely on the folder it saw
    // at construction.
    Run(Drill drill, int16_t timeMode, bool withHistory)
        : settings(dir.filePath(QStringLiteral("kibarin.ini"))),
          clock(drill, state, settings, boxes, host, now, withHistory ? &history : nullptr)
    {
        state.DataDir = dir.path() + u'/';
        state.CurrentUser = kUser;
        state.TimeMode = static_cast<TimeModeValue>(timeMode);
        state.CourseNo = 2;
        state.TotalHits = 500;
        state.TotalUses = 7;
        const DrillProfile& profile = profileOf(drill);
        // The settings file stands one run behind the state: 480 plus this run's 20 hits gives the
        // 500 in TotalHits, and 6 plus 1 gives the 7 in TotalUses.
        QList<SettingWrite> seed{{kUser, QStringLiteral("TOTAL_HIT"), QStringLiteral("480")},
                                 {kUser, QStringLiteral("TOTAL_USE"), QStringLiteral("6")}};
        // Only the two timed modes get a stored best. Its 9 is 10 less 1, and the run makes 20
        // less 3, which is 17, so a timed run beats it in whichever course is set.
        for (TimeModeValue mode : {TimeModeValue::Seconds30, TimeModeValue::Minute})
            for (int c = 0; c < profile.courseCount; ++c)
                seed.append({profile.recordSection(mode, kUser), profile.recordKey(c),
                             QStringLiteral("10,1,9,24/01/02,03:04:05")});
        settings.WriteSettings(seed);
        state.HitCount = 20;
        state.MissCount = 3;
        // Each call is one ask, and true marks it as missed. Key 26 ends with 2 targets and 1 miss
        // and key 40 with 1 target, the numbers everyEndedRunIsKept reads back.
        state.RunKeys.count(26, false);
        state.RunKeys.count(26, true);
        state.RunKeys.count(40, false);
    }

    void end(RunEnding ending)
    {
        if (ending == RunEnding::Exit) {
            now.moment = now.moment.addSecs(exitAfter); // an unlimited run's length comes from the clock
            for (int i = 0; i < 5; ++i)                 // a timed one's from its ticks
                clock.ClockTick();
            clock.ExitRun();
        } else {
            // The <= gives one tick more than the run has seconds: 31 for thirty, 61 for a minute.
            // Every mode but Seconds30 gets 61 ticks, so Timed fits only the two timed modes. The
            // fixed clock does not move here.
            for (int i = 0; i <= (state.TimeMode == TimeModeValue::Seconds30 ? 30 : 60); ++i)
                clock.ClockTick();
        }
    }
    QString historyFile() const { return state.DataDir + HistoryStore::kFileName; }

    qint64 exitAfter = 95;
    QTemporaryDir dir;
    AppState state;
    SettingsStore settings;
    FakeMessageBoxes boxes;
    QuietHost host;
    // Stands still until end() moves it. Two Runs therefore start and end at the same moments,
    // which lets the dates and times they write be compared byte for byte.
    FixedDateTime now{QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7))};
    HistoryStore history{state};
    PracticeClock clock;
};

// Flattens each box to one "title|text" string, so two runs' boxes compare in order and a mismatch
// prints readably.
QStringList boxTexts(const FakeMessageBoxes& boxes)
{
    QStringList texts;
    for (const MessageBoxRequest& box : boxes.shown)
        texts.append(box.title + u'|' + box.text);
    return texts;
}

} // namespace

class tst_RunHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyEndedRunIsKept_data();
    void everyEndedRunIsKept();
    void nothingIsKeptWhenHistoryIsOff();
    void reRegisteringResetsTheRecordsButKeepsTheHistory();
    void aBrokenHistoryLeavesTheRunAsItWas_data();
    void aBrokenHistoryLeavesTheRunAsItWas();
};

void tst_RunHistory::everyEndedRunIsKept_data()
{
    // QTest wants each streamed value to have exactly its column's type, hence the int() around
    // enum values and the qint64() around plain numbers in the rows.
    QTest::addColumn<int>("drill");
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<qint64>("clockSeconds"); // between the window's opening and EXIT
    // The 95 has no effect in the timed rows, since end() reads exitAfter only for EXIT. A kept
    // length of 30 shows that it was taken from the ticks.
    QTest::newRow("position, 30 s, time out")
        << int(Drill::Position) << 0 << int(RunEnding::Timed) << 30 << qint64(95);
    QTest::newRow("position, 1 min, time out")
        << int(Drill::Position) << 1 << int(RunEnding::Timed) << 60 << qint64(95);
    QTest::newRow("word, 30 s, time out")
        << int(Drill::Word) << 0 << int(RunEnding::Timed) << 30 << qint64(95);
    QTest::newRow("position, unlimited, EXIT")
        << int(Drill::Position) << 2 << int(RunEnding::Exit) << 95 << qint64(95);
    QTest::newRow("word, unlimited, EXIT")
        << int(Drill::Word) << 2 << int(RunEnding::Exit) << 95 << qint64(95);
    // A window left open for weeks: the run's length stops at a week, as the history takes it.
    QTest::newRow("unlimited, EXIT after a month")
        << int(Drill::Position) << 2 << int(RunEnding::Exit) << RunLimits::kMostUnlimitedSeconds
        << qint64(31) * 24 * 3600;
}

void tst_RunHistory::everyEndedRunIsKept()
{
    QFETCH(int, drill);
    QFETCH(int, timeMode);
    QFETCH(int, ending);
    QFETCH(int, seconds);
    QFETCH(qint64, clockSeconds);
    Run run(static_cast<Drill>(drill), static_cast<int16_t>(timeMode), true);
    // Must be set before end(), which adds it to the fixed clock.
    run.exitAfter = clockSeconds;
    run.end(static_cast<RunEnding>(ending));
    QCOMPARE(run.host.closes, 1);

    int kept = 0;
    // A failing QCOMPARE in here returns from the lambda only, though it still fails the test.
    // Counting first keeps the total right in that case, and the total also catches a callback
    // that never ran.
    QVERIFY(run.history.forEachRun(kUser, [&](const RunRecord& r) {
        ++kept;
        QCOMPARE(r.user, kUser);
        QCOMPARE(int(r.drill), drill);
        QCOMPARE(r.course, 2);
        QCOMPARE(r.timeMode, timeMode);
        QCOMPARE(int(r.ending), ending);
        // This is the moment the Run was built. An EXIT run has moved the clock on by then, so a
        // store that took the time at the end would fail here.
        QCOMPARE(r.startedAt, QDateTime(QDate(2026, 12, 20), QTime(9, 5, 7)));
        QCOMPARE(r.seconds, seconds);
        QCOMPARE(r.hits, 20);
        QCOMPARE(r.misses, 3);
        QCOMPARE(r.score, 17);
    }));
    QCOMPARE(kept, 1);
    // Asks for the newest run alone. Key 1 was never asked, so its zero shows that other keys stay
    // untouched.
    const KeyWindow keys = run.history.latestKeys(kUser, 1);
    QCOMPARE(keys.keys.targets[26], 2);
    QCOMPARE(keys.keys.misses[26], 1);
    QCOMPARE(keys.keys.targets[40], 1);
    QCOMPARE(keys.keys.targets[1], 0);
}

void tst_RunHistory::nothingIsKeptWhenHistoryIsOff()
{
    // The clock does get a history here, so it is KeepHistory alone, switched off after the clock
    // was built, that has to prevent the record.
    Run run(Drill::Position, 0, true);
    run.state.KeepHistory = false;
    run.end(RunEnding::Timed);
    QCOMPARE(run.host.closes, 1);
    // Not even an empty database may appear, while the run itself still closes once.
    QVERIFY(!QFile::exists(run.historyFile()));
}

void tst_RunHistory::reRegisteringResetsTheRecordsButKeepsTheHistory()
{
    ServicesFixture f;
    f.useFolder();
    f.state.DataDir = f.folder();
    Registration registration(f.services);
    QCOMPARE(registration.Register(QStringLiteral("abcd")), RegistrationOutcome::Registered);
    RunRecord run;
    run.user = QStringLiteral("abcd");
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    run.seconds = 30;
    // Misses are not set, so the score has to equal the hits.
    run.hits = run.score = 40;
    QCOMPARE(f.history.record(run), HistoryStatus::Written);
    // Gives the total a value other than zero, so that the 0 read later shows a reset and not a
    // number that was never written.
    f.settings.WriteSetting(QStringLiteral("abcd"), QStringLiteral("TOTAL_HIT"), QStringLiteral("40"));

    // Queued before the call, as the second registration asks before it goes on. "ABCD" differs
    // from the first name only in case and must reach the same user's records.
    f.boxes.answers = {BoxAnswer::Yes};
    QCOMPARE(registration.Register(QStringLiteral("ABCD")), RegistrationOutcome::Registered);
    QCOMPARE(f.settings.ReadUserNumber(QStringLiteral("abcd"), QStringLiteral("TOTAL_HIT")), 0);
    QCOMPARE(f.history.runCount(QStringLiteral("abcd")), 1);
}

void tst_RunHistory::aBrokenHistoryLeavesTheRunAsItWas_data()
{
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<int>("ending");
    QTest::addColumn<QString>("cause");
    QTest::newRow("damaged file, new best") << 0 << int(RunEnding::Timed) << QStringLiteral("damaged");
    QTest::newRow("damaged file, EXIT") << 1 << int(RunEnding::Exit) << QStringLiteral("damaged");
    // The data folder is a file, so nothing can be written.
    QTest::newRow("unwritable, new best") << 1 << int(RunEnding::Timed) << QStringLiteral("unwritable");
    QTest::newRow("unwritable, EXIT") << 2 << int(RunEnding::Exit) << QStringLiteral("unwritable");
    // Another copy holds the history longer than a run's end waits: the run waits in the journal.
    QTest::newRow("busy, new best") << 0 << int(RunEnding::Timed) << QStringLiteral("busy");
    QTest::newRow("busy, EXIT") << 2 << int(RunEnding::Exit) << QStringLiteral("busy");
}

void tst_RunHistory::aBrokenHistoryLeavesTheRunAsItWas()
{
    QFETCH(int, timeMode);
    QFETCH(int, ending);
    QFETCH(QString, cause);
    // The yardstick is the same run with no history at all. Whatever boxes and settings it leaves,
    // the run with the broken history must leave too.
    Run plain(Drill::Word, static_cast<int16_t>(timeMode), false);
    plain.end(static_cast<RunEnding>(ending));

    Run run(Drill::Word, static_cast<int16_t>(timeMode), true);
    // 1700 bytes of plain text, more than enough for a database header and nothing like SQLite's.
    const QByteArray garbage = QByteArray("no database here\n").repeated(100);
    const QString holder = QStringLiteral("holder");
    if (cause == QLatin1String("damaged")) {
        TestSupport::writeFile(run.historyFile(), garbage);
    } else if (cause == QLatin1String("unwritable")) {
        TestSupport::writeFile(run.dir.filePath(QStringLiteral("blocked")), "a file, not a folder");
        // Only the history's folder moves. The settings file stays in dir, so it can still be
        // compared below.
        run.state.DataDir = run.dir.filePath(QStringLiteral("blocked")) + u'/';
    } else {
        RunRecord other;
        other.user = QStringLiteral("someone else");
        other.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
        other.seconds = 30;
        // Creates the database under another user's name, so there is a file to lock and kUser's
        // count still starts at 0.
        QCOMPARE(run.history.record(other), HistoryStatus::Written);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
        db.setDatabaseName(run.historyFile());
        QVERIFY(db.open());
        // Takes SQLite's write lock at once and keeps it through the run's end. Leaving the block
        // destroys db but not the named connection, so the lock stays.
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE")));
    }
    // Has to come before end(). It also demands the warning: QTest fails the test if no message
    // matching the pattern arrives.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    QElapsedTimer waited;
    waited.start();
    run.end(static_cast<RunEnding>(ending));
    QVERIFY2(waited.elapsed() < 3000, "a run's end waits for one short try of the history");
    if (cause == QLatin1String("busy")) {
        // Closing drops the open transaction and its lock. No QSqlDatabase copy may be alive when
        // removeDatabase runs, which is why db was kept inside its block.
        QSqlDatabase::database(holder, false).close();
        QSqlDatabase::removeDatabase(holder);
    }

    QCOMPARE(run.host.closes, 1);
    QCOMPARE(boxTexts(run.boxes), boxTexts(plain.boxes));
    QCOMPARE(TestSupport::readFile(run.dir.filePath(QStringLiteral("kibarin.ini"))),
             TestSupport::readFile(plain.dir.filePath(QStringLiteral("kibarin.ini"))));
    QVERIFY(!run.history.problem().isEmpty());
    if (cause == QLatin1String("damaged")) {
        // The damaged file is kept byte for byte at another path, and the run goes into a new
        // history.
        QCOMPARE(TestSupport::readFile(run.history.setAsidePath()), garbage);
        QCOMPARE(run.history.runCount(kUser), 1);
    }
    if (cause == QLatin1String("busy")) {
        // The run is pending and not yet counted. Once the lock is gone, deliverPending moves it
        // into the database.
        QCOMPARE(run.history.pendingRuns(), 1);
        QCOMPARE(run.history.runCount(kUser), 0);
        QVERIFY(run.history.deliverPending());
        QCOMPARE(run.history.runCount(kUser), 1);
    }
}

// A QCoreApplication is enough, as the host and the message boxes are fakes. The moc include below
// is needed because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(tst_RunHistory)
#include "tst_RunHistory.moc"
