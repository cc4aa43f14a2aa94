/*
 * Checks how a practice run is measured against a table of levels, and how that table is read.
 * Levels::parse() turns tab-separated text into a ladder; passedBy() then judges one run against
 * it, and standingOf() judges the names already passed. The expected results of the run rows rest
 * on the thresholds in kLadder, so changing one means changing the other. The last two tests go
 * through Levels::load() and real files instead.
 */
#include "levels/Ladder.h"

#include "history/RunRecord.h"
#include "support/CoreSupport.h"

#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(RunRecord)

namespace {

// A small ladder of each family: the rows below are measured against it.
const QByteArray kLadder = "# comment line\n"
                           "ポジション・単語\t10級\tポジション\tホームポジション\t30\t85\n"
                           "ポジション・単語\t9級\tポジション\tホームポジション\t50\t90\n"
                           "ポジション・単語\t8級\t単語\t基礎英単語\t100\t95\r\n"
                           "\n"
                           "ローマ字\t10級\t日本語\t言葉（小学１・２年）\t20\t80\n"
                           "かな\t10級\t日本語\t言葉（小学１・２年）\t25\t80\n";

// Builds a run of one full timed minute, so that a row altering a field afterwards shows the
// effect of that alteration. Japanese rows have to set kana themselves.
RunRecord testRun(Drill drill, int course, int hits, int misses)
{
    RunRecord run;
    run.drill = drill;
    run.course = course;
    run.timeMode = int(TimeModeValue::Minute);
    run.ending = RunEnding::Timed;
    run.seconds = 60;
    run.hits = hits;
    run.misses = misses;
    if (drill == Drill::Japanese) {
        // The lowest bit of the course gives the input way, which later selects the family:
        // courses 0 and 6 give 0, course 1 gives 1.
        run.inputWay = course & 1;
        run.listName = QStringLiteral("言葉（小学１・２年）");
    }
    return run;
}

} // namespace

class tst_Ladder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsAgainstThresholds_data();
    void runsAgainstThresholds();
    void levelPassedIsKept();
    void badLadders_data();
    void badLadders();
    void shippedLadder();
    void schoolLadderReplacesTheShippedOne();
};

void tst_Ladder::runsAgainstThresholds_data()
{
    QTest::addColumn<RunRecord>("run");
    // Ranks count from 0 within a family, and only a level above this one can be awarded: -1
    // leaves them all open, 0 means 10級 is already held.
    QTest::addColumn<int>("aboveRank");
    QTest::addColumn<QString>("passed"); // empty: none

    const auto position = [](int hits, int misses) { return testRun(Drill::Position, 0, hits, misses); };
    QTest::newRow("just under the speed") << position(29, 0) << -1 << QString();
    // 34 hits in 40 keys is exactly 85%, which still passes; one more miss makes it 34 of 41,
    // about 82.9%.
    QTest::newRow("at the speed and accuracy") << position(34, 6) << -1 << QStringLiteral("10級");
    QTest::newRow("accuracy just under") << position(34, 7) << -1 << QString();
    QTest::newRow("over: the higher level of the same test")
        << position(60, 1) << -1 << QStringLiteral("9級");
    // 60 of 70 is about 85.7%: enough for the 85% of 10級 but short of the 90% of 9級, so the lower
    // level is given.
    QTest::newRow("fast enough for 9級 but not accurate enough")
        << position(60, 10) << -1 << QStringLiteral("10級");
    QTest::newRow("nothing above the level held") << position(40, 0) << 0 << QString();
    QTest::newRow("the higher level above the one held") << position(60, 0) << 0 << QStringLiteral("9級");

    // The next four runs have the speed and accuracy for 9級; the ending, length or mode alone
    // denies them the level.
    RunRecord exited = position(60, 0);
    exited.ending = RunEnding::Exit;
    QTest::newRow("ended by EXIT") << exited << -1 << QString();
    RunRecord short_ = position(60, 0);
    short_.seconds = 59;
    QTest::newRow("not its full minute") << short_ << -1 << QString();
    RunRecord thirty = position(60, 0);
    thirty.timeMode = int(TimeModeValue::Seconds30);
    thirty.seconds = 30;
    QTest::newRow("30秒モード") << thirty << -1 << QString();
    RunRecord unlimited = position(60, 0);
    unlimited.timeMode = int(TimeModeValue::Unlimited);
    QTest::newRow("unlimited mode") << unlimited << -1 << QString();

    QTest::newRow("wrong course") << testRun(Drill::Position, 1, 60, 0) << -1 << QString();
    // 100 of 105 is about 95.2%, at exactly the speed asked. This line of kLadder ends in CRLF, so
    // the row also needs the carriage return not to spoil the accuracy field.
    QTest::newRow("word drill: its own test")
        << testRun(Drill::Word, 0, 100, 5) << 1 << QStringLiteral("8級");
    QTest::newRow("word drill: the registered list") << testRun(Drill::Word, 8, 200, 0) << 1 << QString();

    // The Japanese drill measures kana, not keys: 40 keys are 20 kana here.
    RunRecord romaji = testRun(Drill::Japanese, 0, 40, 10);
    // Accuracy still comes from the keys, 40 of 50 being exactly 80%, while speed comes from the
    // kana.
    romaji.kana = 20;
    QTest::newRow("romaji: kana at the speed") << romaji << -1 << QStringLiteral("10級");
    romaji.kana = 19;
    QTest::newRow("romaji: keys enough, kana not") << romaji << -1 << QString();
    // Course 1 leads to the kana family, whose 10級 asks for 25 kana, so 24 fails here although it
    // would be enough for romaji.
    RunRecord kana = testRun(Drill::Japanese, 1, 30, 0);
    kana.kana = 25;
    QTest::newRow("kana: its own threshold") << kana << -1 << QStringLiteral("10級");
    kana.kana = 24;
    QTest::newRow("kana: under its own threshold") << kana << -1 << QString();
    RunRecord otherList = testRun(Drill::Japanese, 6, 100, 0);
    otherList.kana = 50;
    otherList.listName = QStringLiteral("ことわざ");
    QTest::newRow("Japanese: another list") << otherList << -1 << QString();
}

void tst_Ladder::runsAgainstThresholds()
{
    QFETCH(RunRecord, run);
    QFETCH(int, aboveRank);
    QFETCH(QString, passed);
    const Levels::Parsed parsed = Levels::parse(kLadder);
    QVERIFY2(parsed.ok(), qUtf8Printable(parsed.problem));
    const Levels::Level* level = Levels::passedBy(parsed.ladder, run, aboveRank);
    QCOMPARE(level ? level->name : QString(), passed);
    // Every family in kLadder has a 10級, so the name alone would not reveal a level taken from the
    // wrong one.
    if (level)
        QCOMPARE(level->family, Levels::familyOf(run.drill, run.inputWay));
}

void tst_Ladder::levelPassedIsKept()
{
    const Levels::Ladder ladder = Levels::parse(kLadder).ladder;
    using Levels::Family;
    // Passed 9級 once, then 10級 with a worse run: still 9級, and 8級 next with what it needs.
    const Levels::Standing standing =
        Levels::standingOf(ladder, Family::PositionWord, {QStringLiteral("9級"), QStringLiteral("10級")});
    QVERIFY(standing.current && standing.next);
    QCOMPARE(standing.current->name, QStringLiteral("9級"));
    QCOMPARE(standing.next->name, QStringLiteral("8級"));
    QCOMPARE(Levels::needsText(*standing.next), QStringLiteral("基礎英単語で 100打/分・正確さ 95%"));
    // The top passed: nothing next. A name this ladder does not have counts for nothing.
    const Levels::Standing top =
        Levels::standingOf(ladder, Family::PositionWord, {QStringLiteral("8級"), QStringLiteral("初段")});
    QCOMPARE(top.current->name, QStringLiteral("8級"));
    QVERIFY(!top.next);
    const Levels::Standing none = Levels::standingOf(ladder, Family::Kana, {QStringLiteral("初段")});
    QVERIFY(!none.current);
    QCOMPARE(none.next->name, QStringLiteral("10級"));
    QCOMPARE(Levels::needsText(*none.next), QStringLiteral("言葉（小学１・２年）で 25かな/分・正確さ 80%"));
}

// Each row breaks one rule of the format, and the second column holds only a fragment of the
// expected message.
void tst_Ladder::badLadders_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("problem");
    QTest::newRow("empty") << QByteArray("# nothing\n") << QStringLiteral("級が一つもありません");
    QTest::newRow("five fields") << QByteArray("かな\t10級\t日本語\tことわざ\t20\n")
                                 << QStringLiteral("1 行目");
    QTest::newRow("unknown family") << QByteArray("x\t10級\t日本語\tことわざ\t20\t80\n")
                                    << QStringLiteral("系統「x」");
    QTest::newRow("drill of another family")
        << QByteArray("かな\t10級\tポジション\t全段\t20\t80\n") << QStringLiteral("練習「ポジション」");
    QTest::newRow("unknown test") << QByteArray("ポジション・単語\t10級\tポジション\t中段\t20\t80\n")
                                  << QStringLiteral("課題「中段」");
    QTest::newRow("accuracy over 100")
        << QByteArray("かな\t10級\t日本語\tことわざ\t20\t101\n") << QStringLiteral("正確さ");
    QTest::newRow("speed zero") << QByteArray("かな\t10級\t日本語\tことわざ\t0\t80\n")
                                << QStringLiteral("速さ");
    // The speeds differ, 20 and 30, so it is the repeated name within a family that makes the
    // duplicate, and the later line is the one reported.
    QTest::newRow("a level twice, second line")
        << QByteArray("かな\t10級\t日本語\tことわざ\t20\t80\nかな\t10級\t日本語\tことわざ\t30\t80\n")
        << QStringLiteral("2 行目: 級「10級」が二度");
}

void tst_Ladder::badLadders()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, problem);
    const Levels::Parsed parsed = Levels::parse(text);
    QVERIFY(!parsed.ok());
    QVERIFY2(parsed.problem.contains(problem), qUtf8Printable(parsed.problem));
    // One bad line leaves no levels at all, even when an earlier line was good, as in the
    // duplicate row.
    QVERIFY(parsed.ladder.levels.empty());
}

void tst_Ladder::shippedLadder()
{
    QString problem;
    const Levels::Ladder ladder = Levels::load(TestSupport::builtAppDir(), {}, &problem);
    QVERIFY2(problem.isEmpty(), qUtf8Printable(problem));
    for (const Levels::Family family :
         {Levels::Family::PositionWord, Levels::Family::Romaji, Levels::Family::Kana}) {
        const auto levels = ladder.family(family);
        // 10級 to 1級 make ten levels and 初段 the eleventh. Checking this first also keeps front()
        // from being called on an empty list.
        QVERIFY(levels.size() >= 11);
        QCOMPARE(levels.front()->name, QStringLiteral("10級"));
        QVERIFY(ladder.find(family, QStringLiteral("1級")));
        QVERIFY(ladder.find(family, QStringLiteral("初段")));
        // Each level asks at least as much as the one below it.
        for (size_t at = 1; at < levels.size(); ++at) {
            QCOMPARE(levels[at]->rank, int(at));
            QVERIFY(levels[at]->speed > levels[at - 1]->speed);
            QVERIFY(levels[at]->accuracy >= levels[at - 1]->accuracy);
        }
    }
}

void tst_Ladder::schoolLadderReplacesTheShippedOne()
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("first.txt"));
    const QString school = folder.filePath(QStringLiteral("second.txt"));
    TestSupport::writeFile(damaged, "かな\t10級\n");
    TestSupport::writeFile(school, kLadder);
    QString problem;
    // The first file that reads is used; one that does not is named, and a missing one is passed over.
    const Levels::Ladder ladder = Levels::load(
        TestSupport::builtAppDir(), {folder.filePath(QStringLiteral("none.txt")), damaged, school}, &problem);
    // kLadder has five levels, while the test above wants at least 33 in the shipped ladder, so
    // the count tells which one was loaded.
    QCOMPARE(ladder.levels.size(), size_t(5));
    QVERIFY2(problem.contains(damaged) && !problem.contains(school), qUtf8Printable(problem));
}

QTEST_GUILESS_MAIN(tst_Ladder)
#include "tst_Ladder.moc"
