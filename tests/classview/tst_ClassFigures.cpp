/*
 * Holds the class figures to results worked out by hand, first in memory and then through the
 * history file. Runs go one by one into a builder, whose finish() yields pupils, choices, weekly
 * medians and weak keys; levels are added to finished figures, and the sheet turns both into
 * cells. The file tests reach the same figures by two roads, reading the runs or reading sums kept
 * beside them, and compare the two as text. Most expectations rest on the small April class of the
 * fixture, so a change to its runs moves numbers in several tests.
 */
#include "classview/ClassFigures.h"

#include "classview/ClassFixture.h"
#include "classview/ClassLevels.h"
#include "classview/ClassLoader.h"
#include "classview/ClassSheet.h"
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "practice/KeyboardModel.h"
#include "support/CoreSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Builds the April figures of the fixture's class. The runs come sorted by start, so reversing
// them gives the exact opposite order, and a result that depends on arrival shows up as a
// difference. keyRuns is how many of each pupil's latest runs the weak keys look at.
ClassFigures build(bool newestFirst, int keyRuns = 2)
{
    std::vector<RunRecord> runs = ClassFixture::runs();
    if (newestFirst)
        std::reverse(runs.begin(), runs.end());
    ClassFiguresBuilder builder({ClassFixture::kClass, ClassFixture::kFrom, ClassFixture::kTo, keyRuns});
    for (const RunRecord& run : runs)
        builder.add(run);
    return builder.finish();
}

// One choice as a line: drill, course and time mode as numbers, then its figures. The trend is cut
// to two decimals, and one that could not be formed reads "none", which keeps it apart from a
// trend of 0.00.
QString choiceLine(const ChoiceFigures& c)
{
    return QStringLiteral("%1/%2/%3 runs=%4 best=%5 latest=%6 at=%7 trend=%8")
        .arg(int(c.choice.drill))
        .arg(c.choice.course)
        .arg(c.choice.timeMode)
        .arg(c.runs)
        .arg(c.best)
        .arg(c.latest)
        .arg(c.latestAt.toString(QStringLiteral("MM-dd HH")))
        .arg(c.trend ? QString::number(*c.trend, 'f', 2) : QStringLiteral("none"));
}

// The passes the history keeps with the runs that carry a level, as the store keeps them.
std::vector<LevelPass> passesOf(const std::vector<RunRecord>& runs)
{
    std::vector<LevelPass> passes;
    for (const RunRecord& run : runs)
        if (!run.level.isEmpty())
            passes.push_back({levelFamilyOf(run.drill, run.inputWay), run.level, run});
    return passes;
}

// "Sato 9級,伊藤 10級,...": each pupil's 級 cell as the sheet writes it, in the order given.
QString levelCells(const ReportSheet& sheet)
{
    const SheetTable* pupils = sheet.table(QStringLiteral("Pupils"));
    QStringList cells;
    // Takes the name from the first column and the level from the last, so a column added at
    // either end of the pupils' table breaks the tests that use this.
    for (const QStringList& row : pupils->rows)
        cells.append(row.first() + u' ' + row.last());
    return cells.join(u',');
}

// The count table's rows that count anyone: "8級 1人,9級 1人,...".
QString countedRows(const ReportSheet& sheet)
{
    QStringList counted;
    for (const QStringList& row : sheet.table(QStringLiteral("LevelCounts"))->rows)
        if (row.at(1) != QStringLiteral("0人"))
            counted.append(row.join(u' '));
    return counted.join(u',');
}

// The pupils as the 級 column sorts them, highest first (a stable sort: equals keep their order).
QString byLevel(const ClassFigures& figures, const CourseChoice& shown)
{
    // Sorts pointers, which leaves the figures themselves in their order by name for the checks
    // that follow.
    std::vector<const PupilFigures*> pupils;
    for (const PupilFigures& pupil : figures.pupils)
        pupils.push_back(&pupil);
    std::stable_sort(pupils.begin(), pupils.end(), [&shown](const PupilFigures* a, const PupilFigures* b) {
        // Greater-than puts the highest first. With equal values the order by name stays, which
        // lets the expected lists be exact.
        return ClassSheet::sortValue(*a, ClassSheet::PupilColumn::Level, shown) >
               ClassSheet::sortValue(*b, ClassSheet::PupilColumn::Level, shown);
    });
    QStringList names;
    for (const PupilFigures* pupil : pupils)
        names.append(pupil->name);
    return names.join(u',');
}

} // namespace

class tst_ClassFigures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onePupilARowInAnyOrder_data();
    void onePupilARowInAnyOrder();
    void everyClassKeepsTheSameNameApart();
    void weeklyMediansCountEachPupilOnce();
    void weakKeysAddEachPupilsLatestRuns_data();
    void weakKeysAddEachPupilsLatestRuns();
    void trendNeedsTwentyComparableRuns_data();
    void trendNeedsTwentyComparableRuns();
    void readsTheHistoryFileAndStopsWhenAsked();
    void theFilesSumsGiveTheRunsFigures();
    void anOlderFileIsSummedAsItOpens();
    void levelsOfTheShownFamily_data();
    void levelsOfTheShownFamily();
    void levelsFromTheHistoryFile();
    void problemsInWords_data();
    void problemsInWords();
    void texts_data();
    void texts();
};

void tst_ClassFigures::onePupilARowInAnyOrder_data()
{
    QTest::addColumn<bool>("newestFirst");
    QTest::newRow("oldest first, as the history reads") << false;
    QTest::newRow("newest first") << true;
}

// The same expectations must hold for both orders of arrival. That covers what is easy to get
// wrong when the newest run comes first: the latest score, the spelling of the name, the first and
// last times and the trend.
void tst_ClassFigures::onePupilARowInAnyOrder()
{
    QFETCH(bool, newestFirst);
    const ClassFigures figures = build(newestFirst);
    // 23 + 4 + 1 + 1 runs: 鈴木's class and the runs of 31 March and 1 May are left out.
    QCOMPARE(figures.runs, qint64{29});
    QStringList names;
    for (const PupilFigures& pupil : figures.pupils)
        names.append(pupil.name);
    // "sato" and "Sato" are one pupil, named as the latest run spelt it.
    QCOMPARE(names, (QStringList{QStringLiteral("Sato"), QStringLiteral("伊藤"), QStringLiteral("山本"),
                                 QStringLiteral("田中")}));

    const PupilFigures& sato = figures.pupils[0];
    // Three home-row runs and the word run: 3 × 30 + 60 = 150 seconds. Hits are score + 2 each, so
    // 22 + 42 + 32 + 52 = 148, and two misses a run make 8. The share is misses over hits and
    // misses together, 8 / 156.
    QCOMPARE(sato.runs, 4);
    QCOMPARE(sato.seconds, qint64{150});
    QCOMPARE(sato.hits, qint64{148});
    QCOMPARE(sato.misses, qint64{8});
    QCOMPARE(sato.missShare, 8.0 / 156.0);
    QCOMPARE(sato.firstAt, ClassFixture::april(2, 10));
    QCOMPARE(sato.lastAt, ClassFixture::april(10, 15));
    QCOMPARE(sato.choices.size(), size_t(2));
    // Best and latest are separate: 40 was scored on the 9th, 30 on the 10th. The word run at
    // 15:00 is later still but belongs to its own choice, so it does not become the latest here.
    QCOMPARE(choiceLine(sato.choices[0]),
             QStringLiteral("0/0/0 runs=3 best=40 latest=30 at=04-10 10 trend=none"));
    QCOMPARE(choiceLine(sato.choices[1]),
             QStringLiteral("1/1/1 runs=1 best=50 latest=50 at=04-10 15 trend=none"));

    const PupilFigures& yamamoto = figures.pupils[2];
    // An unlimited run always ends by EXIT and still counts.
    QCOMPARE(yamamoto.choices.size(), size_t(1));
    QCOMPARE(choiceLine(yamamoto.choices[0]),
             QStringLiteral("0/0/2 runs=1 best=15 latest=15 at=04-05 16 trend=none"));
    QCOMPARE(yamamoto.seconds, qint64{95});

    const PupilFigures& tanaka = figures.pupils[3];
    QCOMPARE(tanaka.runs, 23);
    // The run left by EXIT is missing from the choice below but counts in these totals. The scores
    // 10 to 31 add up to 451, two more hits for each of 22 runs give 495, and the EXIT run brings
    // 20 hits, 5 misses and 12 seconds.
    QCOMPARE(tanaka.seconds, qint64{22 * 30 + 12});
    QCOMPARE(tanaka.hits, qint64{495 + 20});
    QCOMPARE(tanaka.misses, qint64{44 + 5});
    QCOMPARE(tanaka.lastAt, ClassFixture::april(23));
    // The run left by EXIT (15) is not compared: best and latest are those of 22 April. Latest ten
    // 22..31, mean 26.5; the ten before 12..21, mean 16.5.
    QCOMPARE(tanaka.choices.size(), size_t(1));
    QCOMPARE(choiceLine(tanaka.choices[0]),
             QStringLiteral("0/0/0 runs=22 best=31 latest=31 at=04-22 16 trend=10.00"));
    QVERIFY(tanaka.find({Drill::Position, 0, 0}));
    // Same drill and course in another time mode is another choice, and one the pupil has no runs
    // of is not found.
    QVERIFY(!tanaka.find({Drill::Position, 0, 1}));

    QCOMPARE(figures.choices.size(), size_t(3));
    // 22 timed runs of 田中, three of Sato and one of 伊藤. 山本's unlimited run makes a choice of its
    // own, and the word run the third.
    QCOMPARE(figures.choices[0].runs, 26);
    QCOMPARE(figures.choices[0].pupils, 3);
    // Compares addresses: the result points into the figures' own list, so it is good for as long
    // as that list is.
    QCOMPARE(figures.mostPractised(), &figures.choices[0]);
    QCOMPARE(figures.choices[2].choice.drill, Drill::Word);
}

void tst_ClassFigures::everyClassKeepsTheSameNameApart()
{
    std::vector<RunRecord> runs = ClassFixture::runs();
    // The last run by start is 田中's of 1 May. Moved to 20 April and into the other class, it gives
    // a second pupil of the same name whose one run must not join the 23.
    RunRecord otherTanaka = runs.back();
    otherTanaka.startedAt = ClassFixture::april(20);
    otherTanaka.className = QStringLiteral("1年3組");
    runs.push_back(otherTanaka);
    // An empty class name asks for every class. The 29 runs of the one class are joined by 鈴木's
    // and the moved one, which makes 31.
    ClassFiguresBuilder builder({QString(), ClassFixture::kFrom, ClassFixture::kTo, 2});
    for (const RunRecord& run : runs)
        builder.add(run);
    const ClassFigures figures = builder.finish();
    QCOMPARE(figures.runs, qint64{31});
    QStringList pupils;
    for (const PupilFigures& pupil : figures.pupils)
        pupils.append(pupil.name + u' ' + pupil.className + u' ' + QString::number(pupil.runs));
    QCOMPARE(pupils, (QStringList{QStringLiteral("Sato 1年2組 4"), QStringLiteral("伊藤 1年2組 1"),
                                  QStringLiteral("山本 1年2組 1"), QStringLiteral("田中 1年2組 23"),
                                  QStringLiteral("田中 1年3組 1"), QStringLiteral("鈴木 1年3組 1")}));
    QCOMPARE(figures.classNames, (QStringList{QStringLiteral("1年2組"), QStringLiteral("1年3組")}));
}

// The median is taken over one mean for each pupil, not over the runs, so 田中's seven runs in a
// week weigh no more than 伊藤's single one.
void tst_ClassFigures::weeklyMediansCountEachPupilOnce()
{
    // Week of 1 April: 田中 10..16 (mean 13), Sato 20, 伊藤 5 -> 13. Week of 8 April: 田中 17..23
    // (20), Sato 40 and 30 (35) -> 27.5. Then 田中 alone: 24..30 (27), and 31.
    const ClassFigures figures = build(false);
    QStringList weeks;
    for (const WeekMedian& week : figures.find({Drill::Position, 0, 0})->weeks)
        weeks.append(QStringLiteral("%1 %2 %3")
                         .arg(week.monday.toString(Qt::ISODate))
                         .arg(week.pupils)
                         .arg(week.median));
    // The last week also shows that EXIT runs in a timed mode stay out: with the 15 of 23 April it
    // would read 23, the mean of 31 and 15. The first week counts three pupils, as 山本's unlimited
    // run is of another choice.
    QCOMPARE(weeks, (QStringList{QStringLiteral("2024-04-01 3 13"), QStringLiteral("2024-04-08 2 27.5"),
                                 QStringLiteral("2024-04-15 1 27"), QStringLiteral("2024-04-22 1 31")}));
    QVERIFY(!figures.find({Drill::Word, 0, 0}));
}

// The window is counted for each pupil across drills and endings, so EXIT and word runs take
// places in it. The ranking goes by share of misses: for the latest two, J has 3/6 = 0.5, A 10/35
// = 0.29 and "." 2/8 = 0.25. With the wider window A falls to 12/265 and comes last.
void tst_ClassFigures::weakKeysAddEachPupilsLatestRuns_data()
{
    QTest::addColumn<int>("keyRuns");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("weakest"); // tries/misses, ranked as the report ranks them
    QTest::addColumn<QString>("sKey");
    // The latest two: 田中's EXIT run and 22 April (A 20, 4 misses, no S), Sato's two runs of
    // 10 April (A 10/1, "." 8/2), 伊藤 (A 5/5) and 山本 (J 6/3).
    QTest::newRow("latest two") << 2 << 6 << QStringLiteral("J 6/3,A 35/10,. 8/2") << QStringLiteral("0/0");
    // All of them: 田中's 21 runs asking S add 105 tries and misses; A 230 + 30 + 5 tries, 4 + 3 + 5
    // misses.
    QTest::newRow("latest hundred") << 100 << 29 << QStringLiteral("S 105/105,J 6/3,. 8/2,A 265/12")
                                    << QStringLiteral("105/105");
}

// Runs the figures in both orders inside one test, because the changes between older and newer
// runs are compared with each other at the end and not with a written list.
void tst_ClassFigures::weakKeysAddEachPupilsLatestRuns()
{
    QFETCH(int, keyRuns);
    QFETCH(int, runs);
    QFETCH(QString, weakest);
    QFETCH(QString, sKey);
    QStringList changesByOrder;
    for (const bool newestFirst : {false, true}) {
        const WeakKeys weak = build(newestFirst, keyRuns).weak;
        // Then and now: each pupil's older and newer half of the runs kept, whatever order they came in.
        QStringList changes;
        for (const KeyChange& change : weak.changes)
            changes.append(ReportFigures::keyCap(change.key) + QStringLiteral(" %1/%2>%3/%4")
                                                                   .arg(change.then.targets)
                                                                   .arg(change.then.misses)
                                                                   .arg(change.now.targets)
                                                                   .arg(change.now.misses));
        // The changes follow the weakest keys one for one, which is why the first change below can
        // be read as that of J.
        QCOMPARE(weak.changes.size(), weak.weakest.size());
        changesByOrder.append(changes.join(u','));
        if (keyRuns == 2) {
            // 田中 and Sato have two runs each: one then, one now; 伊藤 and 山本 one, in neither.
            QCOMPARE(weak.halfRuns, 2);
            // J was asked only by 山本, whose single run falls in neither half, so the key keeps its
            // place in the list with empty counts on both sides.
            QCOMPARE(changesByOrder.back().section(u',', 0, 0), QStringLiteral("J 0/0>0/0"));
        }
        QCOMPARE(weak.windowRuns, keyRuns);
        QCOMPARE(weak.runs, runs);
        QStringList ranking;
        for (const KeyRate& key : weak.weakest)
            ranking.append(ReportFigures::keyCap(key.key) +
                           QStringLiteral(" %1/%2").arg(key.targets).arg(key.misses));
        QCOMPARE(ranking.join(u','), weakest);
        // The keys are held by key index whether or not they were asked, so S can be looked up and
        // reads 0/0 when no run in the window asked it.
        const KeyRate& s = weak.keys[static_cast<size_t>(ClassFixture::keyOf(u'S'))];
        QCOMPARE(QStringLiteral("%1/%2").arg(s.targets).arg(s.misses), sKey);
        // The span is that of the runs kept, not of the days asked for. With two runs each, the
        // earliest kept is 伊藤's of 3 April; with a hundred it is 田中's of the 1st.
        QCOMPARE(weak.first, keyRuns == 2 ? ClassFixture::april(3) : ClassFixture::april(1));
        QCOMPARE(weak.last, ClassFixture::april(23));
        QCOMPARE(weak.fingers.front().finger, 0);
        // The left little finger types A (S is the ring finger's).
        QCOMPARE(weak.fingers.front().misses, keyRuns == 2 ? 10 : 12);
    }
    QCOMPARE(changesByOrder[0], changesByOrder[1]);
}

// The rows stand on either side of the limit: 19 runs cannot fill two tens, 20 just do (45 − 40 =
// 5). In the last row five older scores of 1000 lie before the twenty; were they averaged in, the
// result would be far from 57 − 60 = −3.
void tst_ClassFigures::trendNeedsTwentyComparableRuns_data()
{
    QTest::addColumn<QList<int>>("scores");
    QTest::addColumn<QString>("trend");
    const QList<int> nineteen(19, 50);
    QTest::newRow("nineteen runs: none") << nineteen << QStringLiteral("none");
    QList<int> twenty(10, 40);
    twenty += QList<int>(10, 45);
    QTest::newRow("twenty: the latest ten against the ten before") << twenty << QStringLiteral("5.00");
    QList<int> older = QList<int>(5, 1000) + QList<int>(10, 60) + QList<int>(10, 57);
    QTest::newRow("runs before those twenty do not count") << older << QStringLiteral("-3.00");
}

void tst_ClassFigures::trendNeedsTwentyComparableRuns()
{
    QFETCH(QList<int>, scores);
    QFETCH(QString, trend);
    // Null dates leave the range open at both ends, so the days of the runs play no part here.
    ClassFiguresBuilder builder({ClassFixture::kClass, {}, {}, 20});
    for (int i = 0; i < scores.size(); ++i) {
        RunRecord run = ClassFixture::run(QStringLiteral("a"), Drill::Position, 1, 1,
                                          ClassFixture::april(1).addSecs(i * 60), scores[i]);
        run.id = i + 1;
        builder.add(run);
        // EXIT in a timed mode: never compared, whatever it scored.
        run.ending = RunEnding::Exit;
        // Each timed run gets an EXIT twin with the same start and id. A score of −500 would drag
        // a mean far down if it slipped into the comparison, while the count of runs must still
        // double.
        run.score = -500;
        builder.add(run);
    }
    const ClassFigures figures = builder.finish();
    const ChoiceFigures& choice = figures.pupils.at(0).choices.at(0);
    QCOMPARE(choice.trend ? QString::number(*choice.trend, 'f', 2) : QStringLiteral("none"), trend);
    QCOMPARE(figures.runs, qint64{2 * scores.size()});
}

// Reads the fixture back from a file through the loader, then reads it again with a callback that
// breaks off. The figures must match those built in memory, and a broken-off reading must keep
// what it has and say so.
void tst_ClassFigures::readsTheHistoryFileAndStopsWhenAsked()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    const std::vector<RunRecord> runs = ClassFixture::runs();
    // The store asks for the runs by index and the callback fills in each one, so the vector must
    // outlive the call.
    QCOMPARE(
        history.recordAll(qint64(runs.size()), [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; }),
        HistoryStatus::Written);
    const ClassQuery query{ClassFixture::kClass, ClassFixture::kFrom, ClassFixture::kTo, 2};

    QList<double> shares;
    const ClassLoad whole = ClassLoader::load(
        history.backend(), query,
        [&shares](qint64, double share) {
            shares.append(share);
            // Returning true lets the reading go on; the second reading below returns false to end
            // it.
            return true;
        },
        0);
    QVERIFY(whole.complete());
    QVERIFY(whole.problem().isEmpty());
    QCOMPARE(whole.figures.runs, qint64{29});
    QCOMPARE(whole.figures.pupils.back().choices.at(0).trend, std::optional<double>(10.0));
    // Told after every run, the days read growing from the first of April to the 23rd.
    QCOMPARE(shares.size(), 29);
    QCOMPARE(shares.first(), 0.0);
    // Progress goes by the day of the run, not by the number of runs: the 23rd is 22 days past the
    // first of 30. The share therefore stops short of 1 although the reading is complete.
    QCOMPARE(shares.last(), 22.0 / 30.0);
    QVERIFY(std::is_sorted(shares.cbegin(), shares.cend()));

    qint64 told = 0;
    const ClassLoad stopped = ClassLoader::load(
        history.backend(), query,
        [&told](qint64 runs, double) {
            told = runs;
            // False at the fifth run, which has been counted by then, so both the callback and the
            // figures stand at 5.
            return runs < 5;
        },
        0);
    QVERIFY(stopped.stopped);
    QVERIFY(!stopped.complete());
    QCOMPARE(told, qint64{5});
    QCOMPARE(stopped.figures.runs, qint64{5});
    QCOMPARE(stopped.problem(), QStringLiteral("読み込みを中止しました。表示は途中までの練習のものです。"));
}

// The last three columns check one thing from three sides: the cell of each pupil, the count for
// each level, and the order when sorted. The counts must add up to the pupils shown, for April 3 +
// 1 = 4.
void tst_ClassFigures::levelsOfTheShownFamily_data()
{
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("drill");
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("cells");   // the 級 column, pupils by name
    QTest::addColumn<QString>("counted"); // the count table's rows that count anyone
    QTest::addColumn<QString>("sorted");  // by the 級 column, highest first
    // Worked out beside the fixture's passes. Sato's later 10級 does not lower his 9級, 山本's
    // "名人" is no level of the ladder, 鈴木 is of another class.
    QTest::newRow("April, the position drill")
        << ClassFixture::kTo << int(Drill::Position) << 0
        << QStringLiteral("Sato 9級,伊藤 10級,山本 －,田中 8級")
        << QStringLiteral("8級 1人,9級 1人,10級 1人,未合格 1人") << QStringLiteral("田中,Sato,伊藤,山本");
    // The word drill is of the same family.
    QTest::newRow("the word drill: the same levels")
        << ClassFixture::kTo << int(Drill::Word) << 1 << QStringLiteral("Sato 9級,伊藤 10級,山本 －,田中 8級")
        << QStringLiteral("8級 1人,9級 1人,10級 1人,未合格 1人") << QStringLiteral("田中,Sato,伊藤,山本");
    // Up to 1 May: 田中's 7級 of that day counts (the run of 1 May is in the days too).
    QTest::newRow("to 1 May") << QDate(2024, 5, 1) << int(Drill::Position) << 0
                              << QStringLiteral("Sato 9級,伊藤 10級,山本 －,田中 7級")
                              << QStringLiteral("7級 1人,9級 1人,10級 1人,未合格 1人")
                              << QStringLiteral("田中,Sato,伊藤,山本");
    // Up to 2 April: 田中 10級 of 1 April, Sato 9級 of the 2nd, still spelt "sato"; 伊藤's of the
    // 3rd not yet.
    QTest::newRow("to 2 April") << QDate(2024, 4, 2) << int(Drill::Position) << 0
                                << QStringLiteral("sato 9級,田中 10級") << QStringLiteral("9級 1人,10級 1人")
                                << QStringLiteral("sato,田中");
    // The Japanese drill's list 1 in ローマ字 (course 2) and in かな (course 3): 伊藤's passes of
    // those families alone, which no position level outranks.
    QTest::newRow("the Japanese drill in romaji")
        << ClassFixture::kTo << int(Drill::Japanese) << 2
        << QStringLiteral("Sato －,伊藤 8級,山本 －,田中 －") << QStringLiteral("8級 1人,未合格 3人")
        << QStringLiteral("伊藤,Sato,山本,田中");
    QTest::newRow("the Japanese drill in kana")
        << ClassFixture::kTo << int(Drill::Japanese) << 3
        << QStringLiteral("Sato －,伊藤 10級,山本 －,田中 －") << QStringLiteral("10級 1人,未合格 3人")
        << QStringLiteral("伊藤,Sato,山本,田中");
}

// Adds levels to figures built in memory from a list of passes that reaches beyond the days and
// the class asked for, so choosing the right ones is part of what is tested.
void tst_ClassFigures::levelsOfTheShownFamily()
{
    QFETCH(QDate, to);
    QFETCH(int, drill);
    QFETCH(int, course);
    QFETCH(QString, cells);
    QFETCH(QString, counted);
    QFETCH(QString, sorted);
    QString problem;
    const Levels::Ladder ladder = Levels::load(TestSupport::builtAppDir(), {}, &problem);
    QVERIFY2(problem.isEmpty(), qUtf8Printable(problem));

    const std::vector<RunRecord> runs = ClassFixture::runsWithLevels();
    std::vector<LevelPass> passes = passesOf(runs);
    // 伊藤's Japanese passes: 10級 and 8級 in romaji (7級 after the month), 10級 in kana.
    for (const auto& [inputWay, day, level] :
         {std::tuple{0, 4, QStringLiteral("10級")}, std::tuple{0, 6, QStringLiteral("8級")},
          std::tuple{1, 7, QStringLiteral("10級")}}) {
        // These runs exist only inside passes and are not given to the builder. The figures thus
        // hold no Japanese choice, and the levels must show without one. The course is 2 for
        // romaji and 3 for kana, in step with the input way.
        RunRecord run = ClassFixture::run(QStringLiteral("伊藤"), Drill::Japanese, 2 + inputWay, 1,
                                          ClassFixture::april(day), 40);
        run.inputWay = inputWay;
        passes.push_back({levelFamilyOf(Drill::Japanese, inputWay), level, run});
    }
    // Starts from the last pass, the kana one, so input way and course are both set back to
    // romaji. On 2 May it lies after the end of each range in the data; were it counted, 伊藤 would
    // show 7級 instead of 8級.
    RunRecord may = passes.back().run;
    may.inputWay = 0;
    may.course = 2;
    may.startedAt = QDateTime(QDate(2024, 5, 2), QTime(9, 0));
    passes.push_back({levelFamilyOf(Drill::Japanese, 0), QStringLiteral("7級"), may});

    ClassFiguresBuilder builder({ClassFixture::kClass, ClassFixture::kFrom, to, 2});
    for (const RunRecord& run : runs)
        builder.add(run);
    ClassFigures figures = builder.finish();
    // Needs finished figures, as it fills in the levels of the pupils already listed there.
    ClassLevels::add(figures, ladder, passes);
    const CourseChoice shown{static_cast<Drill>(drill), course, 1};
    const ReportSheet sheet = ClassSheet::of(figures, shown);
    QCOMPARE(levelCells(sheet), cells);
    QCOMPARE(countedRows(sheet), counted);
    QCOMPARE(byLevel(figures, shown), sorted);
    // Every level of the family, the highest first, then the pupils with none.
    const std::vector<const Levels::Level*> family = ladder.family(ClassLevels::familyOf(shown));
    const SheetTable* counts = sheet.table(QStringLiteral("LevelCounts"));
    // One row for each level, even those with nobody in them, and one for the pupils without a
    // level. The ladder lists a family from the lowest up while the table starts at the top, hence
    // back() against front().
    QCOMPARE(counts->rows.size(), family.size() + 1);
    QCOMPARE(counts->rows.front().first(), family.back()->name);
    QCOMPARE(counts->rows.back().first(), QStringLiteral("未合格"));
    QCOMPARE(counts->title,
             QStringLiteral("級ごとの人数（%1）").arg(Levels::familyName(family.front()->family)));
}

void tst_ClassFigures::levelsFromTheHistoryFile()
{
    // The passes kept with the runs in the file, read for the class and up to the last day.
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    const std::vector<RunRecord> runs = ClassFixture::runsWithLevels();
    QCOMPARE(
        history.recordAll(qint64(runs.size()), [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; }),
        HistoryStatus::Written);
    const Levels::Ladder ladder = Levels::load(TestSupport::builtAppDir(), {});
    const CourseChoice shown{Drill::Position, 0, 0};
    for (const auto& [className, to, cells] :
         {std::tuple{ClassFixture::kClass, ClassFixture::kTo,
                     QStringLiteral("Sato 9級,伊藤 10級,山本 －,田中 8級")},
          std::tuple{ClassFixture::kClass, QDate(2024, 5, 1),
                     QStringLiteral("Sato 9級,伊藤 10級,山本 －,田中 7級")},
          // Every class: 鈴木 of 1年3組 too.
          std::tuple{QString(), ClassFixture::kTo,
                     QStringLiteral("Sato 9級,伊藤 10級,山本 －,田中 8級,鈴木 5級")}}) {
        // The empty callback means no progress is told and nothing can break off the reading.
        ClassLoad load = ClassLoader::load(history.backend(), {className, ClassFixture::kFrom, to, 2}, {});
        // A second step after the load: it reads the passes for the same query and writes them
        // into the figures, so leaving it out gives pupils without levels.
        ClassLoader::addLevels(history.backend(), ladder, load);
        QVERIFY2(load.problem().isEmpty(), qUtf8Printable(load.problem()));
        QCOMPARE(levelCells(ClassSheet::of(load.figures, shown)), cells);
    }

    // A reading stopped short reads no levels.
    ClassLoad stopped = ClassLoader::load(
        history.backend(), {ClassFixture::kClass, ClassFixture::kFrom, ClassFixture::kTo, 2},
        [](qint64, double) { return false; }, 0);
    ClassLoader::addLevels(history.backend(), ladder, stopped);
    QVERIFY(stopped.stopped);
    for (const PupilFigures& pupil : stopped.figures.pupils)
        QCOMPARE(pupil.levels[0].rank, -1);
}

// Compares two roads to the same figures after each kind of change to the file: recording, erasing
// a pupil, deleting rows from outside, and recording again. The runs themselves are the measure,
// so no expected numbers are written down.
void tst_ClassFigures::theFilesSumsGiveTheRunsFigures()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    std::vector<RunRecord> runs = ClassFixture::mixedRuns(3000, 7);
    // The first thousand keep their order and the rest arrive backwards, so sums already made for
    // a week have to take in later arrivals.
    std::reverse(runs.begin() + 1000, runs.end());
    QCOMPARE(
        history.recordAll(qint64(runs.size()), [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; }),
        HistoryStatus::Written);

    // Ranges that cut weeks on either side or both, lie inside one week, are open, or read every class.
    const std::vector<ClassQuery> queries{
        {ClassFixture::kClass, QDate(2024, 4, 3), QDate(2024, 5, 21), 20},
        {ClassFixture::kClass, QDate(2024, 4, 1), QDate(2024, 5, 26), 3},
        {ClassFixture::kClass, QDate(2024, 4, 9), QDate(2024, 4, 11), 20},
        {ClassFixture::kClass, QDate(2024, 4, 7), QDate(2024, 4, 8), 20},
        {ClassFixture::kClass, QDate(), QDate(2024, 4, 30), 20},
        {ClassFixture::kClass, QDate(2024, 4, 17), QDate(), 1},
        {QString(), QDate(), QDate(), 20},
        {QString(), QDate(2024, 3, 27), QDate(2024, 6, 4), 7},
        {QStringLiteral("3年9組"), QDate(), QDate(), 20},
    };
    // A failed check returns from this lambda alone, so the later stages still run; the text
    // passed in tells in the message which stage it was.
    const auto compareAll = [&](const char* when) {
        for (const ClassQuery& query : queries) {
            // Only the success is checked here; the sums are compared through the figures below.
            // Asking directly makes the test fail where the backend cannot answer from sums,
            // instead of resting on the comparison alone.
            ClassSums sums;
            QVERIFY(history.backend()
                        .classSums(query.className, query.from, query.to, 20, query.keyRuns, sums)
                        .ok());
            const ClassLoad summed = ClassLoader::read(history.backend(), query, {});
            const ClassLoad read = ClassLoader::load(history.backend(), query, {});
            QVERIFY(summed.complete());
            // The dump writes its doubles with 17 significant digits, enough to tell any two
            // apart, so equal texts mean equal figures and not merely close ones.
            QVERIFY2(
                ClassFixture::dump(summed.figures) == ClassFixture::dump(read.figures),
                qPrintable(QStringLiteral("%1, %2 %3..%4:\n%5\n---\n%6")
                               .arg(QLatin1String(when), query.className, query.from.toString(Qt::ISODate),
                                    query.to.toString(Qt::ISODate), ClassFixture::dump(summed.figures),
                                    ClassFixture::dump(read.figures))));
        }
    };
    compareAll("recorded");
    // Guards against two empty results agreeing with each other.
    QVERIFY(!ClassLoader::load(history.backend(), queries[0], {}).figures.pupils.empty());

    // Erasing a pupil, then more runs (some in weeks already summed): the sums follow.
    QVERIFY(history.erasePupil(ClassFixture::kClass, QStringLiteral("TARO")).ok());
    compareAll("erased");
    {
        // Runs taken away one by one, the best of some weeks among them.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("beside"));
        db.setDatabaseName(history.path());
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Taking away the high scores removes the best of many weeks, which cannot be mended by
        // subtracting: the next best has to be found among the runs left.
        QVERIFY(query.exec(QStringLiteral("DELETE FROM runs WHERE id % 3 = 0 OR score > 90")));
        QVERIFY(query.numRowsAffected() > 500);
        query.finish();
        db.close();
    }
    // Stands outside the block because Qt wants the database and query objects gone before their
    // connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("beside"));
    compareAll("some taken away");
    // Another seed also gives other uids: they count from 100000 times the seed, so these 600 do
    // not meet the 3000 recorded before.
    const std::vector<RunRecord> more = ClassFixture::mixedRuns(600, 8);
    QCOMPARE(
        history.recordAll(qint64(more.size()), [&more](qint64 i, RunRecord& run) { run = more[size_t(i)]; }),
        HistoryStatus::Written);
    compareAll("recorded again");
}

// Takes the figures from a current file, strips the file of its sums, and opens it again. Opening
// must build the sums from the runs, which are left untouched, so the figures before and after
// have to be the same.
void tst_ClassFigures::anOlderFileIsSummedAsItOpens()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    const std::vector<RunRecord> runs = ClassFixture::mixedRuns(800, 11);
    const ClassQuery query{ClassFixture::kClass, QDate(2024, 4, 3), QDate(2024, 5, 21), 20};
    QString before;
    {
        // The block ends the store's life before the file is altered, and the store opened further
        // down therefore starts from the file as it then stands.
        HistoryStore history(state);
        QCOMPARE(history.recordAll(qint64(runs.size()),
                                   [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; }),
                 HistoryStatus::Written);
        before = ClassFixture::dump(ClassLoader::load(history.backend(), query, {}).figures);
    }
    {
        // The file as the version before the sums left it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(dir.filePath(QStringLiteral("kibarin-history.sqlite3")));
        QVERIFY(db.open());
        QSqlQuery query(db);
        // Removes the triggers, tables and indexes that serve the sums, then sets SQLite's
        // user_version, the number a program keeps for its own schema, back to 6. Each statement
        // must succeed, so renaming one of these in the schema calls for the same change here.
        for (const char* statement :
             {"DROP TRIGGER runs_summed", "DROP TRIGGER runs_unsummed", "DROP TABLE class_days",
              "DROP TABLE class_weeks", "DROP INDEX runs_by_pupil_time", "DROP INDEX runs_by_choice_time",
              "PRAGMA user_version=6"})
            QVERIFY2(query.exec(QLatin1String(statement)), statement);
        query.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    HistoryStore history(state);
    ClassSums sums;
    QVERIFY(history.backend().classSums(query.className, query.from, query.to, 20, 20, sums).ok());
    // Read from the rebuilt sums, while the earlier text came from the runs one by one.
    QCOMPARE(ClassFixture::dump(ClassLoader::read(history.backend(), query, {}).figures), before);
}

// A refused permission gets advice of its own with the cause in brackets; the other fault gets a
// general sentence followed by the cause.
void tst_ClassFigures::problemsInWords_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("problem");
    QTest::newRow("the connection's role may not read the class")
        << int(HistoryFault::Denied) << QStringLiteral("権限がありません")
        << QStringLiteral("この接続には、クラス全体の成績を読む権限がありません。"
                          "先生用のデータベースユーザーで接続してください。（権限がありません）");
    QTest::newRow("a server that cannot be reached")
        << int(HistoryFault::Unreachable) << QStringLiteral("サーバーに接続できません")
        << QStringLiteral("クラスの成績を読めませんでした。サーバーに接続できません");
}

void tst_ClassFigures::problemsInWords()
{
    QFETCH(int, fault);
    QFETCH(QString, cause);
    QFETCH(QString, problem);
    ClassLoad load;
    load.result = HistoryResult::failed(static_cast<HistoryFault>(fault), cause);
    QVERIFY(!load.complete());
    QCOMPARE(load.problem(), problem);
    // A history that is not kept is no failure: the load counts as complete and has nothing to
    // report.
    load.result = HistoryResult::notKept();
    QVERIFY(load.complete());
    QVERIFY(load.problem().isEmpty());
    // The runs read but not the levels: the figures stand, the 級 column is empty and says why.
    load.levels = HistoryResult::failed(static_cast<HistoryFault>(fault), cause);
    QVERIFY(load.complete());
    QCOMPARE(load.problem(), QStringLiteral("級の記録を読めませんでした。級の列は空です。") + cause);
}

// The functions under test are called while the rows are made, and the test itself just compares.
// Durations drop the seconds left over, so 750 seconds read 12分, and minutes after an hour have
// two digits. A trend of −0.04 rounds to zero and must lose its minus sign.
void tst_ClassFigures::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("under a minute") << ClassFiguresText::duration(59) << QStringLiteral("0分");
    QTest::newRow("minutes") << ClassFiguresText::duration(12 * 60 + 30) << QStringLiteral("12分");
    QTest::newRow("hours") << ClassFiguresText::duration(3900) << QStringLiteral("1時間05分");
    QTest::newRow("trend up") << ClassFiguresText::trend(4.46) << QStringLiteral("+4.5");
    QTest::newRow("trend down") << ClassFiguresText::trend(-0.3) << QStringLiteral("-0.3");
    QTest::newRow("trend too small to show") << ClassFiguresText::trend(-0.04) << QStringLiteral("±0.0");
}

void tst_ClassFigures::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The guiless main gives a QCoreApplication, enough for files and SQL; a test that builds a widget
// would need QTEST_MAIN.
QTEST_GUILESS_MAIN(tst_ClassFigures)
#include "tst_ClassFigures.moc"
