#include "assignments/AssignmentProgress.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PendingJournal.h"
#include "report/ReportFigures.h"
#include "support/CoreSupport.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(RunRecord)

namespace {

const QString kUser = QStringLiteral("hanako");

// 1分モード of 都道府県 in ローマ字, three full runs, within December's first week.
Assignment prefectures(AssignmentGoal goal = AssignmentGoal::Runs, int target = 3)
{
    Assignment a;
    a.title = QStringLiteral("都道府県を三回");
    a.drill = Drill::Japanese;
    a.course = 3 * 2;
    a.listName = QStringLiteral("都道府県と県庁所在地");
    a.inputWay = 0;
    a.timeMode = int(TimeModeValue::Minute);
    a.goal = goal;
    a.target = target;
    a.firstDay = QDate(2026, 12, 1);
    a.lastDay = QDate(2026, 12, 7);
    return a;
}

RunRecord prefectureRun(int score, const QDate& day = QDate(2026, 12, 2))
{
    RunRecord run;
    run.user = kUser;
    run.drill = Drill::Japanese;
    run.course = 3 * 2;
    run.listName = QStringLiteral("都道府県と県庁所在地");
    run.timeMode = int(TimeModeValue::Minute);
    run.ending = RunEnding::Timed;
    run.startedAt = QDateTime(day, QTime(9, 0));
    run.seconds = 60;
    run.hits = score + 5;
    run.misses = 5;
    run.score = score;
    run.kana = score / 2;
    return run;
}

// A server that does not answer.
class UnreachableBackend final : public RunBackend
{
public:
    QString location() const override { return QStringLiteral("server"); }
    static HistoryResult down()
    {
        return HistoryResult::failed(HistoryFault::Unreachable, QStringLiteral("no server"));
    }
    HistoryResult store(qint64, const std::function<const RunRecord&(qint64)>&, qint64& added) override
    {
        added = 0;
        return down();
    }
    HistoryResult latestRuns(const RunOwner&, const CourseChoice&, int, std::vector<RunRecord>&) override
    {
        return down();
    }
    HistoryResult latestKeys(const RunOwner&, int, KeyWindow&) override { return down(); }
    HistoryResult runCount(const RunOwner&, qint64&) override { return down(); }
    HistoryResult forEachRun(const RunOwner&, const RunVisitor&) override { return down(); }
    HistoryResult forEachClassRun(const QString&, const QDate&, const QDate&, const RunVisitor&) override
    {
        return down();
    }
    HistoryErasure eraseUser(const RunOwner&) override { return {}; }
    HistoryResult assignments(const QString&, std::vector<Assignment>&) override { return down(); }
};

} // namespace

class tst_AssignmentProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void whichRunsCount_data();
    void whichRunsCount();
    void goalsAndStates();
    void ownAssignmentsCountJournalledRunsAndWorkOffline();
};

void tst_AssignmentProgress::whichRunsCount_data()
{
    QTest::addColumn<RunRecord>("run");
    QTest::addColumn<bool>("counts");
    QTest::newRow("the drill as asked") << prefectureRun(100) << true;
    QTest::newRow("first day") << prefectureRun(100, QDate(2026, 12, 1)) << true;
    QTest::newRow("last day") << prefectureRun(100, QDate(2026, 12, 7)) << true;
    QTest::newRow("the day before") << prefectureRun(100, QDate(2026, 11, 30)) << false;
    QTest::newRow("the day after") << prefectureRun(100, QDate(2026, 12, 8)) << false;
    RunRecord exited = prefectureRun(100);
    exited.ending = RunEnding::Exit;
    QTest::newRow("ended by EXIT") << exited << false;
    RunRecord thirty = prefectureRun(100);
    thirty.timeMode = int(TimeModeValue::Seconds30);
    QTest::newRow("another time mode") << thirty << false;
    RunRecord kana = prefectureRun(100);
    kana.inputWay = 1;
    kana.course = 3 * 2 + 1;
    QTest::newRow("another input way") << kana << false;
    RunRecord list = prefectureRun(100);
    list.course = 4 * 2;
    list.listName = QStringLiteral("ことわざ");
    QTest::newRow("another list") << list << false;
    RunRecord word = prefectureRun(100);
    word.drill = Drill::Word;
    QTest::newRow("another drill") << word << false;
}

void tst_AssignmentProgress::whichRunsCount()
{
    QFETCH(RunRecord, run);
    QFETCH(bool, counts);
    QCOMPARE(AssignmentProgressOf::counts(prefectures(), run), counts);
}

void tst_AssignmentProgress::goalsAndStates()
{
    using State = AssignmentProgress::State;
    const std::vector<RunRecord> two{prefectureRun(150), prefectureRun(180),
                                     prefectureRun(250, QDate(2026, 11, 1))};
    const Assignment runs = prefectures();
    AssignmentProgress progress = AssignmentProgressOf::of(runs, {}, {});
    QCOMPARE(progress.state(runs), State::NotStarted);
    progress = AssignmentProgressOf::of(runs, two, {});
    QCOMPARE(progress.text(runs), QStringLiteral("2/3回"));
    QCOMPARE(progress.state(runs), State::InProgress);
    // The same run twice (kept and still in the journal) counts once.
    std::vector<RunRecord> three = two;
    three.push_back(prefectureRun(120));
    three.back().uid = QStringLiteral("u-1");
    three.push_back(three.back());
    QCOMPARE(AssignmentProgressOf::of(runs, three, {}).text(runs), QStringLiteral("3/3回"));
    QCOMPARE(AssignmentProgressOf::of(runs, three, {}).state(runs), State::Done);

    const Assignment score = prefectures(AssignmentGoal::Score, 200);
    progress = AssignmentProgressOf::of(score, two, {});
    // The run before the period does not count, though its score is higher.
    QCOMPARE(progress.text(score), QStringLiteral("最高 180 / 200（2回）"));
    QCOMPARE(progress.state(score), State::InProgress);
    const Assignment reached = prefectures(AssignmentGoal::Score, 180);
    QCOMPARE(AssignmentProgressOf::of(reached, two, {}).state(reached), State::Done);

    const Assignment speed = prefectures(AssignmentGoal::Speed, 90);
    QCOMPARE(AssignmentProgressOf::of(speed, two, {}).text(speed),
             QStringLiteral("最高 90 / 90かな/分（2回）"));
    QCOMPARE(AssignmentProgressOf::of(speed, two, {}).state(speed), State::Done);

    Assignment level = prefectures(AssignmentGoal::Level, 0);
    level.level = QStringLiteral("4級");
    QCOMPARE(AssignmentProgressOf::of(level, two, {}).state(level), State::InProgress);
    // A pass of the same family counts, wherever and whenever it was; another family's does not.
    QCOMPARE(AssignmentProgressOf::of(level, {}, {LevelPass{2, QStringLiteral("4級"), {}}}).state(level),
             State::NotStarted);
    progress = AssignmentProgressOf::of(level, {}, {LevelPass{1, QStringLiteral("4級"), {}}});
    QCOMPARE(progress.state(level), State::Done);
    QCOMPARE(progress.text(level), QStringLiteral("4級 合格"));
    QCOMPARE(AssignmentProgressOf::goalText(runs), QStringLiteral("日本語入力練習 ") +
                                                       ReportFigures::courseName(Drill::Japanese, 6) +
                                                       QStringLiteral(" １分を3回"));
}

void tst_AssignmentProgress::ownAssignmentsCountJournalledRunsAndWorkOffline()
{
    QTemporaryDir folder;
    AppState state;
    state.DataDir = folder.path() + u'/';
    state.ClassName = QStringLiteral("1年2組");
    HistoryStore history(state);
    Assignment open = prefectures();
    Assignment closed = prefectures(AssignmentGoal::Score, 100);
    closed.closed = true;
    Assignment past = prefectures();
    past.lastDay = QDate(2026, 11, 30);
    for (Assignment* a : {&open, &closed, &past})
        QVERIFY2(history.saveAssignment(*a), qUtf8Printable(history.problem()));
    QVERIFY(!open.uid.isEmpty());
    // Another class's assignment is not this class's.
    {
        AppState other = state;
        other.ClassName = QStringLiteral("1年3組");
        HistoryStore theirs(other);
        Assignment a = prefectures();
        QVERIFY(theirs.saveAssignment(a));
    }
    RunRecord first = prefectureRun(150);
    first.className = state.ClassName;
    QCOMPARE(history.record(first), HistoryStatus::Written);

    const QDate today(2026, 12, 3);
    std::vector<AssignmentProgressOf::OwnAssignment> own = AssignmentProgressOf::own(history, kUser, today);
    QCOMPARE(own.size(), size_t(1));
    QCOMPARE(own[0].assignment.uid, open.uid);
    QCOMPARE(own[0].progress.text(open), QStringLiteral("1/3回"));

    // Edited: the same uid, a new goal.
    open.target = 2;
    QVERIFY(history.saveAssignment(open));
    // While the history cannot be written, a run waits in the journal and counts at once.
    const QString file = state.DataDir + HistoryStore::kFileName;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery lock(db);
        QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
        RunRecord second = prefectureRun(170);
        second.className = state.ClassName;
        QCOMPARE(history.record(second), HistoryStatus::Pending);
        lock.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    own = AssignmentProgressOf::own(history, kUser, today);
    QCOMPARE(own[0].progress.text(own[0].assignment), QStringLiteral("2/2回"));
    QCOMPARE(own[0].progress.state(own[0].assignment), AssignmentProgress::State::Done);
    // Delivered, it still counts once.
    QVERIFY(history.deliverPending());
    QCOMPARE(AssignmentProgressOf::own(history, kUser, today)[0].progress.runs, 2);

    // The history out of reach (a server that does not answer): the copy in the data folder still lists
    // the class's assignments, and the runs waiting in the journal count.
    QVERIFY(QFile::exists(state.DataDir + HistoryStore::kAssignmentsFile));
    history.useBackend(std::make_unique<UnreachableBackend>());
    bool fromCache = false;
    const std::vector<Assignment> cached = history.assignments(&fromCache);
    QVERIFY(fromCache);
    QCOMPARE(cached.size(), size_t(3));
    QCOMPARE(cached[0].target + cached[1].target + cached[2].target, 2 + 100 + 3);
    RunRecord third = prefectureRun(190);
    third.className = state.ClassName;
    QCOMPARE(history.record(third), HistoryStatus::Pending);
    own = AssignmentProgressOf::own(history, kUser, today);
    QCOMPARE(own.size(), size_t(1));
    QCOMPARE(own[0].progress.runs, 1);
    // Another class's copy is not this class's work.
    state.ClassName = QStringLiteral("1年3組");
    QVERIFY(history.assignments(&fromCache).empty());
}

QTEST_GUILESS_MAIN(tst_AssignmentProgress)
#include "tst_AssignmentProgress.moc"
