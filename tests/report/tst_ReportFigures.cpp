/*
 * Checks the figures worked out from practice runs: how key judgements are tallied, how keys and
 * fingers are ranked, how scores are averaged and where best records come from. The first tests
 * hand small tallies, windows and score lists straight to the functions. The later ones record
 * runs through a HistoryStore in a temporary directory and read them back as charts, best records
 * and whole reports. Each test builds its own data, so none depends on another having run.
 */
#include "report/ReportFigures.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "practice/KeyboardModel.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

int keyOf(char16_t character)
{
    return *KeyboardModel::KeyIndexOf(QChar(character));
}

// Targets and misses of some keys, as the latest runs added them up.
KeyWindow windowOf(const QList<std::tuple<char16_t, int, int>>& keys)
{
    // Keys not listed keep the window's initial tallies. Values are assigned, not added, so a key
    // listed twice would keep its last entry.
    KeyWindow window;
    window.runs = 3;
    for (const auto& [character, targets, misses] : keys) {
        window.keys.targets[static_cast<size_t>(keyOf(character))] = targets;
        window.keys.misses[static_cast<size_t>(keyOf(character))] = misses;
    }
    return window;
}

// One miss and a score equal to hits less misses, so a score of 100 means 101 hits. The minute
// gives the runs of a test their order and lets a check name the run it expects; it must lie in 0
// to 59 to make a valid time.
RunRecord timedRun(const QString& user, int course, int mode, int score, int minute)
{
    RunRecord run;
    run.user = user;
    run.drill = Drill::Position;
    run.course = course;
    run.timeMode = mode;
    run.startedAt = QDateTime(QDate(2026, 12, 19), QTime(18, minute, 5));
    run.seconds = mode == 0 ? 30 : 60;
    run.hits = score + 1;
    run.misses = 1;
    run.score = score;
    return run;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is no test itself:
// it fills the table whose rows the slot of the same name is then run with, once per row.
class tst_ReportFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aKeyIsAskedOnceUntilItIsHit_data();
    void aKeyIsAskedOnceUntilItIsHit();
    void weakestKeysAreRankedByMissRate();
    void fingersAddUpTheirKeys();
    void movingAverageCoversTheRunsBefore_data();
    void movingAverageCoversTheRunsBefore();
    void progressFollowsTheHistoryAndTheBestRecord();
    void japaneseBestRecordsComeFromTheHistory();
    void keyTimesAndTheWeakKeysThenAndNow();
};

void tst_ReportFigures::aKeyIsAskedOnceUntilItIsHit_data()
{
    // The judgements of a run, each a key and whether it missed ("26x" a miss on A).
    QTest::addColumn<QStringList>("judged");
    QTest::addColumn<int>("asks");
    QTest::addColumn<int>("misses");
    QTest::newRow("hit at once") << QStringList{u"26"_s} << 1 << 0;
    // Misses on the way to a hit belong to one ask, however many there are.
    QTest::newRow("missed four times, then hit")
        << QStringList{u"26x"_s, u"26x"_s, u"26x"_s, u"26x"_s, u"26"_s} << 1 << 4;
    QTest::newRow("asked again after a hit (a double letter)")
        << QStringList{u"26x"_s, u"26"_s, u"26"_s} << 2 << 1;
    QTest::newRow("missed at the end of the run") << QStringList{u"26"_s, u"26x"_s} << 2 << 1;
    // A different key in between ends the open ask too, so the second miss on 26 opens a new one
    // although 26 was never hit.
    QTest::newRow("another key between two asks") << QStringList{u"26x"_s, u"27"_s, u"26x"_s} << 2 << 2;
}

void tst_ReportFigures::aKeyIsAskedOnceUntilItIsHit()
{
    QFETCH(QStringList, judged);
    QFETCH(int, asks);
    QFETCH(int, misses);
    // One tally takes the judgements of the row in order, since whether a judgement opens a new
    // ask depends on the one before it.
    KeyTally tally;
    for (const QString& each : judged)
        tally.count(QStringView(each).left(2).toInt(), each.endsWith(u'x'));
    QCOMPARE(tally.targets[26], asks);
    QCOMPARE(tally.misses[26], misses);
}

// The rate is misses / (asks + misses): J 5 / 10, the yen key 4 / 10, F 10 / 40, D 2 / 8. Too few
// asks keep a key out of the ranking, but its rate is still worked out, as Q shows with 4 / 8.
void tst_ReportFigures::weakestKeysAreRankedByMissRate()
{
    // A key's keystrokes are its asks and its misses. J 50%, the yen key 40%, F and D 25% (F missed
    // more often); Q with four asks is not ranked, nor is A, never missed.
    const WeakKeys weak = ReportFigures::weakKeys(
        windowOf({{u'F', 30, 10}, {u'J', 5, 5}, {u'D', 6, 2}, {u'\\', 6, 4}, {u'Q', 4, 4}, {u'A', 30, 0}}),
        20);
    QStringList ranking;
    for (const KeyRate& key : weak.weakest)
        ranking.append(ReportFigures::keyCap(key.key) + u' ' + ReportFigures::percent(key.rate));
    QCOMPARE(ranking.join(u','), QStringLiteral("J 50.0%,¥ 40.0%,F 25.0%,D 25.0%"));
    QCOMPARE(weak.keys[static_cast<size_t>(keyOf(u'Q'))].rate, 0.5);
    QCOMPARE(weak.keys[static_cast<size_t>(keyOf(u'A'))].rate, 0.0);
    QCOMPARE(weak.windowRuns, 20);
    QCOMPARE(weak.runs, 3);

    // Never more than ten.
    QList<std::tuple<char16_t, int, int>> many;
    // The literal's array includes its closing null, which is no key and is skipped below. That
    // leaves 16 keys with a miss each, more than the list takes.
    for (char16_t c : u"QWERTYUIOPASDFGH")
        if (c)
            many.append({c, 10, 1});
    QCOMPARE(ReportFigures::weakKeys(windowOf(many), 20).weakest.size(), size_t(WeakKeys::kWeakest));
}

void tst_ReportFigures::fingersAddUpTheirKeys()
{
    // Left index finger: F, G, R, T, V, B, 4, 5; right little finger: P, @, [, ;, :, ], /, 0, -, ^, yen.
    const WeakKeys weak = ReportFigures::weakKeys(
        windowOf({{u'F', 10, 1}, {u'G', 10, 3}, {u'5', 4, 0}, {u'/', 6, 3}, {u'\\', 2, 1}, {u'A', 5, 0}}),
        20);
    // The position in this list is not the finger's number throughout: entry 7 is finger 9. Go by
    // the finger field.
    QCOMPARE(weak.fingers.size(), size_t(8));
    QCOMPARE(weak.fingers[0].finger, 0);
    QCOMPARE(weak.fingers[0].targets, 5);
    QCOMPARE(weak.fingers[3].finger, 3);
    // F 10, G 10 and the 5 key's 4 make 24 asks; 1 + 3 + 0 make 4 misses.
    QCOMPARE(weak.fingers[3].targets, 24);
    QCOMPARE(weak.fingers[3].misses, 4);
    QCOMPARE(weak.fingers[7].finger, 9);
    QCOMPARE(weak.fingers[7].targets, 8);
    QCOMPARE(weak.fingers[7].rate, 4.0 / 12.0);
    QCOMPARE(weak.fingers[1].targets, 0);
    // No key of this finger was asked, so its rate is 0 and not the result of 0 / 0.
    QCOMPARE(weak.fingers[1].rate, 0.0);
}

void tst_ReportFigures::movingAverageCoversTheRunsBefore_data()
{
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QList<double>>("averages");
    QTest::newRow("shorter than the window") << QList<int>{10, 20, 60} << 10 << QList<double>{10, 15, 30};
    // From the fourth score on the oldest drops out: (6 + 9 + 12) / 3 is 9, then (9 + 12 + 0) / 3
    // is 7.
    QTest::newRow("window of three") << QList<int>{3, 6, 9, 12, 0} << 3 << QList<double>{3, 4.5, 6, 9, 7};
    QTest::newRow("none") << QList<int>{} << 10 << QList<double>{};
}

void tst_ReportFigures::movingAverageCoversTheRunsBefore()
{
    QFETCH(QList<int>, scores);
    QFETCH(int, runs);
    QFETCH(QList<double>, averages);
    const std::vector<double> result =
        ReportFigures::movingAverage(std::vector<int>(scores.begin(), scores.end()), runs);
    QCOMPARE(QList<double>(result.begin(), result.end()), averages);
}

void tst_ReportFigures::progressFollowsTheHistoryAndTheBestRecord()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    SettingsStore settings(state.DataDir + QStringLiteral("kibarin.ini"));
    const QString user = QStringLiteral("佐藤花子");
    // The stored record counts courses from one, so course 1 is 2REC. Its value lists hits,
    // misses, score, date and time: 120 less 4 is 116.
    settings.WriteSettings({{user, QStringLiteral("TOTAL_HIT"), QStringLiteral("300")},
                            {QStringLiteral("SCORE60:") + user, QStringLiteral("2REC"),
                             QStringLiteral("120,4,116,26/12/19,18:07:05")}});
    HistoryStore history(state);
    // Scores 100 to 113 stay below the stored 116, so a best wrongly taken from the history would
    // show as 113.
    for (int i = 0; i < 14; ++i)
        QCOMPARE(history.record(timedRun(user, 1, 1, 100 + i, i)), HistoryStatus::Written);
    QCOMPARE(history.record(timedRun(user, 1, 0, 5, 30)), HistoryStatus::Written); // another mode

    // Twelve of the fourteen matching runs are asked for, so 100 and 101 drop out. The run in mode
    // 0 is the latest but belongs to another chart. The last average covers 104 to 113: (104 +
    // 113) / 2 = 108.5.
    const ProgressSeries series =
        ReportFigures::progress(history, settings.snapshot(), user, CourseChoice{Drill::Position, 1, 1}, 12);
    QCOMPARE(series.points.size(), size_t(12));
    QCOMPARE(series.points.front().score, 102);
    QCOMPARE(series.points.back().score, 113);
    QCOMPARE(series.points.back().at, QDateTime(QDate(2026, 12, 19), QTime(18, 13, 5)));
    // Averages over the shown runs only: the last ten of 102..113.
    QCOMPARE(series.points.back().average, 108.5);
    QCOMPARE(series.bestScore, 116);
    QCOMPARE(series.bestWhen, QStringLiteral("26/12/19 18:07:05"));
    // The unlimited mode keeps no best record, nor does a course never played to a record.
    QCOMPARE(
        ReportFigures::progress(history, settings.snapshot(), user, {Drill::Position, 1, 2}, 12).bestScore,
        -1);
    QCOMPARE(
        ReportFigures::progress(history, settings.snapshot(), user, {Drill::Position, 3, 1}, 12).bestScore,
        -1);

    const ReportData data =
        ReportFigures::load(history, settings.snapshot(), user, {Drill::Position, 1, 1}, 50, 20);
    // The count takes in the user's runs of both modes, 14 + 1.
    QCOMPARE(data.runCount, 15);
    QCOMPARE(data.tables[1].rows[1].score, QStringLiteral("116 "));
    QCOMPARE(data.tables[0].totalHits, QStringLiteral("300 "));
    QCOMPARE(data.weak.runs, 15);
}

void tst_ReportFigures::japaneseBestRecordsComeFromTheHistory()
{
    QCOMPARE(ReportFigures::drillName(Drill::Japanese), QStringLiteral("日本語入力練習"));
    // Each list twice: typed in romaji, then in kana.
    QCOMPARE(ReportFigures::courseCount(Drill::Japanese), 14);
    // Even course numbers are romaji and odd ones kana, so the list is the number halved: course 7
    // is list 3 in kana.
    QCOMPARE(ReportFigures::courseName(Drill::Japanese, 0), QStringLiteral("言葉（小学１・２年）・ローマ字"));
    QCOMPARE(ReportFigures::courseName(Drill::Japanese, 7), QStringLiteral("都道府県と県庁所在地・かな"));

    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    // No setting is written in this test, so the best scores below have to come from the history.
    SettingsStore settings(state.DataDir + QStringLiteral("kibarin.ini"));
    const QString user = QStringLiteral("佐藤花子");
    HistoryStore history(state);
    // A QCOMPARE that fails inside a lambda returns from the lambda alone: the test is marked as
    // failed but goes on to the next run.
    const auto japanese = [&](int course, int mode, int score, int minute, RunEnding ending) {
        RunRecord run = timedRun(user, course, mode, score, minute);
        run.drill = Drill::Japanese;
        run.inputWay = course % 2;
        run.ending = ending;
        QCOMPARE(history.record(run), HistoryStatus::Written);
    };
    japanese(3, 0, 40, 1, RunEnding::Timed);
    japanese(3, 0, 55, 2, RunEnding::Timed); // the best of the course and mode
    japanese(3, 0, 90, 3, RunEnding::Exit);  // left early: no record, nor a point of the chart
    japanese(2, 0, 99, 4, RunEnding::Timed); // the same list in romaji
    japanese(3, 1, 99, 5, RunEnding::Timed); // another mode
    QCOMPARE(history.record(timedRun(user, 3, 0, 99, 6)), HistoryStatus::Written); // position drill
    japanese(3, 0, 55, 7, RunEnding::Timed);  // as good, later: the record stays the first
    japanese(9, 2, 80, 8, RunEnding::Exit);   // unlimited only: practised, no record
    japanese(12, 1, 0, 9, RunEnding::Timed);  // a score of 0 sets none
    japanese(10, 1, 70, 10, RunEnding::Exit); // left early
    QCOMPARE(history.record(timedRun(QStringLiteral("他人"), 1, 0, 99, 11)), HistoryStatus::Written);

    const std::vector<JapaneseBest> bests = ReportFigures::japaneseBests(history, user);
    const auto text = [](const std::optional<BestRun>& run) {
        return run ? QStringLiteral("%1/%2/%3 %4")
                         .arg(run->score)
                         .arg(run->hits)
                         .arg(run->misses)
                         .arg(run->at.toString(QStringLiteral("HH:mm")))
                   : QStringLiteral("-");
    };
    QStringList found;
    for (const JapaneseBest& best : bests)
        found << QStringLiteral("%1: %2 | %3").arg(best.course).arg(text(best.modes[0]), text(best.modes[1]));
    // Ordered by course, with a slot each for modes 0 and 1. Courses 9, 10 and 12 were practised,
    // so they are listed even with both slots empty. The other user's run on course 1 adds
    // nothing.
    QCOMPARE(found,
             (QStringList{QStringLiteral("2: 99/100/1 18:04 | -"),
                          QStringLiteral("3: 55/56/1 18:02 | 99/100/1 18:05"), QStringLiteral("9: - | -"),
                          QStringLiteral("10: - | -"), QStringLiteral("12: - | -")}));

    const ProgressSeries series =
        ReportFigures::progress(history, settings.snapshot(), user, {Drill::Japanese, 3, 0}, 50);
    QCOMPARE(series.points.size(), size_t(3));
    QCOMPARE(series.points.back().score, 55);
    QCOMPARE(series.bestScore, 55);
    QCOMPARE(series.bestWhen, QStringLiteral("26/12/19 18:02:05"));
    QCOMPARE(
        ReportFigures::progress(history, settings.snapshot(), user, {Drill::Japanese, 3, 2}, 50).bestScore,
        -1);
    const ReportData data =
        ReportFigures::load(history, settings.snapshot(), user, {Drill::Japanese, 3, 1}, 50, 20);
    QCOMPARE(data.japaneseBests.size(), bests.size());
    QCOMPARE(data.progress.bestScore, 99);
    QCOMPARE(data.progress.bestWhen, QStringLiteral("26/12/19 18:05:05"));
    // Every chart of the drill takes its best line from the same records.
    QStringList lines;
    // One chart for each course and mode that has points. Course 10 is missing because its one
    // timed run was left early, while the unlimited run 9.2 gets a chart though it ended the same
    // way.
    for (const ProgressSeries& every :
         ReportFigures::everyProgress(history, settings.snapshot(), user, {Drill::Japanese}, 50))
        lines << QStringLiteral("%1.%2 %3")
                     .arg(every.choice.course)
                     .arg(every.choice.timeMode)
                     .arg(every.bestScore);
    QCOMPARE(lines, (QStringList{QStringLiteral("2.0 99"), QStringLiteral("3.0 55"), QStringLiteral("3.1 99"),
                                 QStringLiteral("9.2 -1"), QStringLiteral("12.1 -1")}));
}

// Four runs: J missed often and slowly in the older two, rarely and faster in the newer two; F sure
// and quick throughout. The range's halves are two runs each.
void tst_ReportFigures::keyTimesAndTheWeakKeysThenAndNow()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    const QString user = QStringLiteral("佐藤花子");
    const int j = *KeyboardModel::KeyIndexOf(u'J');
    const int f = *KeyboardModel::KeyIndexOf(u'F');
    for (int i = 0; i < 4; ++i) {
        RunRecord run = timedRun(user, 0, 0, 30, i);
        const bool older = i < 2;
        run.keys.targets[size_t(j)] = 10;
        run.keys.misses[size_t(j)] = older ? 5 : 1;
        run.keys.timedHits[size_t(j)] = 10;
        // A sum over the timed hits, not a mean: 6000 ms over 10 hits is 600 ms a hit.
        run.keys.hitMs[size_t(j)] = older ? 6000 : 3000;
        run.keys.targets[size_t(f)] = 10;
        run.keys.timedHits[size_t(f)] = 10;
        run.keys.hitMs[size_t(f)] = 2000;
        QCOMPARE(history.record(run), HistoryStatus::Written);
    }
    WeakKeys weak = ReportFigures::weakKeys(history.latestKeys(user, 20), 20);
    // (2 x 6000 + 2 x 3000) / 40 hits is 450 ms. F comes to 8000 / 40 = 200 ms, and the median of
    // the two keys is 325.
    QCOMPARE(weak.keys[size_t(j)].meanMs, 450.0);
    QCOMPARE(weak.keys[size_t(j)].timedHits, 40);
    QCOMPARE(weak.medianMs, 325.0);
    QCOMPARE(weak.slowest.size(), size_t(2));
    QCOMPARE(weak.slowest[0].key, j);
    QCOMPARE(weak.slowest[1].key, f);
    QCOMPARE(ReportFigures::milliseconds(weak.slowest[1]), QStringLiteral("200ms"));
    QCOMPARE(ReportFigures::milliseconds(KeyRate{}), QStringLiteral("—"));

    // Fills in the object weakKeys returned, reading the history again to split the runs by age.
    // The 20 is an upper limit: the four runs there are give halves of two.
    ReportFigures::addChanges(weak, history, user, 20);
    QCOMPARE(weak.halfRuns, 2);
    QCOMPARE(weak.changes.size(), size_t(1)); // F was never missed: no weak key
    const KeyChange& change = weak.changes[0];
    QCOMPARE(change.key, j);
    // Older half: 5 + 5 misses over 20 asks and 10 misses. Newer half: 1 + 1 over 20 and 2. The
    // times are 12000 / 20 and 6000 / 20.
    QCOMPARE(change.then.rate, 10.0 / 30);
    QCOMPARE(change.now.rate, 2.0 / 22);
    QCOMPARE(change.then.meanMs, 600.0);
    QCOMPARE(change.now.meanMs, 300.0);

    // The weak-key drill is listed with its families; it keeps no best record.
    QCOMPARE(ReportFigures::drillName(Drill::Coach), QStringLiteral("苦手克服練習"));
    QCOMPARE(ReportFigures::courseCount(Drill::Coach), 4);
    QCOMPARE(ReportFigures::courseName(Drill::Coach, 2), QStringLiteral("かな"));
    RunRecord coach = timedRun(user, 1, 0, 42, 9);
    coach.drill = Drill::Coach;
    QCOMPARE(history.record(coach), HistoryStatus::Written);
    SettingsStore settings(state.DataDir + QStringLiteral("kibarin.ini"));
    const ProgressSeries series =
        ReportFigures::progress(history, settings.snapshot(), user, {Drill::Coach, 1, 0}, 10);
    QCOMPARE(series.points.size(), size_t(1));
    QCOMPARE(series.points[0].score, 42);
    QCOMPARE(series.bestScore, -1);

    // One run has no halves to compare.
    ReportFigures::addChanges(weak, history, user, 1);
    // The object still held J's change from the call before, so the list has to be emptied, not
    // just left alone.
    QCOMPARE(weak.halfRuns, 0);
    QVERIFY(weak.changes.empty());
}

QTEST_GUILESS_MAIN(tst_ReportFigures)
#include "tst_ReportFigures.moc"
