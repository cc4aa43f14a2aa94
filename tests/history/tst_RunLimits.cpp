/*
 * Checks RunLimits::brokenRule one rule at a time, from a table. Each row holds a function that
 * alters a run and a word the answer must contain, or an empty word if the run must be accepted.
 * The test builds a new possibleRun for the row, applies the change and looks at the text that
 * comes back. The first row leaves the run alone and shows that it passes, so a later refusal
 * comes from that row's change. Many rows come in pairs, one on each side of a limit.
 */
#include "history/RunLimits.h"

#include <QTest>

#include <functional>

namespace {

// A run the program makes: the position drill's third course, a minute that ran out.
RunRecord possibleRun()
{
    RunRecord run;
    run.uid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    run.user = QStringLiteral("山田");
    run.course = 2;
    run.timeMode = 1;
    run.ending = RunEnding::Timed;
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    run.seconds = 60;
    run.hits = 120;
    run.misses = 4;
    run.score = 116;
    // One ask for each of the 120 hits and 4 misses. i % 31 is 0 at 0, 31, 62 and 93, which gives
    // the 4 misses. Key 5 is asked at i = 4, 52 and 100, so targets[5] is 3, which the rows on key
    // times build on.
    for (int i = 0; i < 124; ++i)
        run.keys.count(1 + i % 48, i % 31 == 0);
    return run;
}

using Change = std::function<void(RunRecord&)>;

} // namespace

// Lets QTest carry a Change in a column. The macro specializes a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

class tst_RunLimits : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachRuleRefusesWhatNoRunHas_data();
    void eachRuleRefusesWhatNoRunHas();
};

void tst_RunLimits::eachRuleRefusesWhatNoRunHas_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("rule"); // a word of the rule broken; empty for a possible run

    // Taking a Change by value turns each lambda into the column's exact type; streamed directly,
    // a lambda would have a type of its own.
    const auto row = [](const char* name, Change change, const QString& rule) {
        QTest::newRow(name) << change << rule;
    };
    const QString none;
    row(
        "as the program made it", [](RunRecord&) {}, none);
    row(
        "drill 4", [](RunRecord& r) { r.drill = static_cast<Drill>(4); }, QStringLiteral("種類"));
    // With the next row this pins the last course: 3 passes and 4 does not, as courses count from
    // 0.
    row(
        "the weak-key drill's words", [](RunRecord& r) { r.drill = Drill::Coach, r.course = 3; }, none);
    row(
        "weak-key drill course 4", [](RunRecord& r) { r.drill = Drill::Coach, r.course = 4; },
        QStringLiteral("コース"));
    row(
        "drill -1", [](RunRecord& r) { r.drill = static_cast<Drill>(-1); }, QStringLiteral("種類"));
    row(
        "position course 8", [](RunRecord& r) { r.course = 8; }, QStringLiteral("コース"));
    // Course 8 is refused for the position drill above but is the word drill's last, so the limit
    // depends on the drill.
    row(
        "word course 8", [](RunRecord& r) { r.drill = Drill::Word, r.course = 8; }, none);
    row(
        "word course 9", [](RunRecord& r) { r.drill = Drill::Word, r.course = 9; }, QStringLiteral("コース"));
    row(
        "course -1", [](RunRecord& r) { r.course = -1; }, QStringLiteral("コース"));
    row(
        "the last Japanese course, in kana",
        [](RunRecord& r) {
            r.drill = Drill::Japanese, r.course = RunLimits::japaneseCourses() - 1, r.inputWay = 1;
            r.listName = QStringLiteral("ことわざ");
        },
        none);
    row(
        "past the Japanese courses",
        [](RunRecord& r) {
            r.drill = Drill::Japanese, r.course = RunLimits::japaneseCourses(), r.inputWay = 0;
        },
        QStringLiteral("コース"));
    // The course stays at possibleRun's 2, so the refusal comes from the input way in that course;
    // the last course above takes the same value.
    row(
        "kana input in a romaji course", [](RunRecord& r) { r.drill = Drill::Japanese, r.inputWay = 1; },
        QStringLiteral("入力方式"));
    row(
        "an input way outside the Japanese drill", [](RunRecord& r) { r.inputWay = 1; },
        QStringLiteral("入力方式"));
    row(
        "a list outside the Japanese drill", [](RunRecord& r) { r.listName = QStringLiteral("x"); },
        QStringLiteral("一覧"));
    row(
        "a list of 101 characters",
        [](RunRecord& r) { r.drill = Drill::Japanese, r.listName = QString(101, u'あ'); },
        QStringLiteral("一覧"));
    row(
        "time mode 3", [](RunRecord& r) { r.timeMode = 3; }, QStringLiteral("時間の設定"));
    row(
        "ending 2", [](RunRecord& r) { r.ending = static_cast<RunEnding>(2); }, QStringLiteral("終わり方"));
    row(
        "an unlimited run that ran out", [](RunRecord& r) { r.timeMode = 2, r.seconds = 600; },
        QStringLiteral("時間無制限"));
    // A run that timed out must have its mode's full length, so 59 is refused here although an
    // EXIT may come earlier.
    row(
        "a minute that ran out after 59 s", [](RunRecord& r) { r.seconds = 59, r.hits = 100, r.score = 96; },
        QStringLiteral("秒数"));
    row(
        "EXIT after 61 s in a minute", [](RunRecord& r) { r.ending = RunEnding::Exit, r.seconds = 61; },
        QStringLiteral("秒数"));
    row(
        "EXIT after 31 s in thirty",
        [](RunRecord& r) { r.timeMode = 0, r.ending = RunEnding::Exit, r.seconds = 31; },
        QStringLiteral("秒数"));
    row(
        "an unlimited week",
        [](RunRecord& r) {
            r.timeMode = 2, r.ending = RunEnding::Exit, r.seconds = RunLimits::kMostUnlimitedSeconds;
        },
        none);
    row(
        "an unlimited week and a second",
        [](RunRecord& r) {
            r.timeMode = 2, r.ending = RunEnding::Exit, r.seconds = RunLimits::kMostUnlimitedSeconds + 1;
        },
        QStringLiteral("秒数"));
    row(
        "negative seconds", [](RunRecord& r) { r.ending = RunEnding::Exit, r.seconds = -1; },
        QStringLiteral("秒数"));
    // The score follows the hits, 32768 - 4, so the score rule holds. So many hits in 60 s are
    // also past the speed limit, yet the answer must name the hits.
    row(
        "32768 hits", [](RunRecord& r) { r.hits = 32768, r.score = 32764; }, QStringLiteral("ヒット"));
    row(
        "negative misses", [](RunRecord& r) { r.misses = -1, r.score = 121; }, QStringLiteral("ミス"));
    row(
        "a score not hits - misses", [](RunRecord& r) { r.score = 117; }, QStringLiteral("スコア"));
    // 4 - 120 would be -116, but a score stops at 0. The sum is still 124, so the key counts fit.
    row(
        "more misses than hits scores 0", [](RunRecord& r) { r.hits = 4, r.misses = 120, r.score = 0; },
        none);
    // The limit allows one second more than the run's 60: 20 * 61 = 1220 keys, here 1216 hits and
    // 4 misses. The next row has 1221.
    row(
        "20 keys a second", [](RunRecord& r) { r.hits = 20 * 61 - 4, r.score = r.hits - 4; }, none);
    row(
        "past 20 keys a second", [](RunRecord& r) { r.hits = 20 * 61 - 3, r.score = r.hits - 4; },
        QStringLiteral("速さ"));
    row(
        "no start time", [](RunRecord& r) { r.startedAt = QDateTime(); }, QStringLiteral("開始日時"));
    row(
        "started in 1999", [](RunRecord& r) { r.startedAt = QDateTime(QDate(1999, 12, 31), QTime(23, 0)); },
        QStringLiteral("開始日時"));
    row(
        "started in 2201", [](RunRecord& r) { r.startedAt = QDateTime(QDate(2201, 1, 1), QTime(0, 0)); },
        QStringLiteral("開始日時"));
    row(
        "no user", [](RunRecord& r) { r.user.clear(); }, QStringLiteral("利用者名"));
    // The registration takes names of 255 characters: the history takes what it takes.
    row(
        "a user of 255 characters outside the basic plane",
        [](RunRecord& r) { r.user = QString::fromUtf8("\xF0\xA0\x80\x8B").repeated(255); }, none);
    row(
        "a user of 256 characters", [](RunRecord& r) { r.user = QString(256, u'a'); },
        QStringLiteral("利用者名"));
    row(
        "a class of 64 characters", [](RunRecord& r) { r.className = QString(64, u'組'); }, none);
    row(
        "a class of 65 characters", [](RunRecord& r) { r.className = QString(65, u'組'); },
        QStringLiteral("クラス名"));
    row(
        "an upper-case uid", [](RunRecord& r) { r.uid = r.uid.toUpper(); }, QStringLiteral("識別子"));
    // QUuid::toString() adds braces unless told otherwise, so a uid made that way would be
    // refused.
    row(
        "a uid in braces", [](RunRecord& r) { r.uid = u'{' + r.uid + u'}'; }, QStringLiteral("識別子"));
    row(
        "no uid", [](RunRecord& r) { r.uid.clear(); }, QStringLiteral("識別子"));
    row(
        "a negative key count", [](RunRecord& r) { r.keys.misses[5] = -1; }, QStringLiteral("キー"));
    // Brings the asks to 126 against 124 judged keys.
    row(
        "more keys asked than judged", [](RunRecord& r) { r.keys.targets[5] += 2; }, QStringLiteral("キー"));
    // A timed hit ends an ask, and no gap over the pause bound is a key's time.
    row(
        "every ask timed at the pause bound",
        [](RunRecord& r) {
            r.keys.timedHits[5] = r.keys.targets[5];
            r.keys.hitMs[5] = int(r.keys.targets[5] * KeyTally::kPauseMs);
        },
        none);
    // 4 timed hits for the 3 asks of key 5.
    row(
        "more hits timed than asks", [](RunRecord& r) { r.keys.timedHits[5] = r.keys.targets[5] + 1; },
        QStringLiteral("時間"));
    row(
        "a time over the pause bound",
        [](RunRecord& r) {
            r.keys.timedHits[5] = 1;
            r.keys.hitMs[5] = int(KeyTally::kPauseMs) + 1;
        },
        QStringLiteral("時間"));
    // Past the top of the 16-bit counters an unlimited run's keys go on being counted.
    row(
        "keys counted on past full counters",
        [](RunRecord& r) {
            r.timeMode = 2, r.ending = RunEnding::Exit, r.seconds = 40000, r.hits = 32767, r.misses = 0;
            r.score = 32767, r.keys.targets[5] = 500000;
        },
        none);
}

void tst_RunLimits::eachRuleRefusesWhatNoRunHas()
{
    QFETCH(Change, change);
    QFETCH(QString, rule);
    RunRecord run = possibleRun();
    // The row's function works on this row's own copy, so no change reaches another row.
    change(run);
    const QString broken = RunLimits::brokenRule(run);
    // The two cases need separate checks: contains() is true for an empty string, so a run that
    // should pass would pass with any refusal.
    if (rule.isEmpty())
        QVERIFY2(broken.isEmpty(), qPrintable(broken));
    else
        QVERIFY2(broken.contains(rule), qPrintable(broken));
}

QTEST_GUILESS_MAIN(tst_RunLimits)
#include "tst_RunLimits.moc"
