/*
 * Checks the assignments window from stored data to started drill. Two open assignments and one
 * finished run go into a history kept in a temporary folder, the window is built over the same
 * services, and its table, its message box and its Start button are read back. The fake clock must
 * stand inside the assignments' period before the window opens, and the window reads what was
 * saved before it was built.
 */
#include "assignments/Tassignments.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("hanako");

// The run ends up on the given day at 9:00, with hits equal to the score and no misses set, so the
// score alone decides whether a goal is met.
RunRecord positionRun(int score, const QDate& day)
{
    RunRecord run;
    run.user = kUser;
    run.drill = Drill::Position;
    run.course = 5; // ホーム＋上一段
    run.timeMode = int(TimeModeValue::Minute);
    run.startedAt = QDateTime(day, QTime(9, 0));
    run.seconds = 60;
    run.hits = score;
    run.score = score;
    return run;
}

} // namespace

class tst_Tassignments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsOpenAssignmentsAndStartsTheirDrill();
};

void tst_Tassignments::listsOpenAssignmentsAndStartsTheirDrill()
{
    ServicesFixture f;
    f.useFolder();
    f.state.DataDir = f.folder();
    f.state.CurrentUser = kUser;
    f.clock.moment = QDateTime(QDate(2026, 12, 3), QTime(8, 0));
    Assignment twice;
    twice.title = QStringLiteral("上一段を二回");
    twice.drill = Drill::Position;
    twice.course = 5;
    twice.timeMode = int(TimeModeValue::Minute);
    twice.goal = AssignmentGoal::Runs;
    twice.target = 2;
    twice.firstDay = QDate(2026, 12, 1);
    twice.lastDay = QDate(2026, 12, 7);
    // Copied so that drill, course, time mode and period agree with the first one. The single run
    // of 120 then counts for both: 1 of 2 runs here, best 120 against 100 there.
    Assignment score = twice;
    score.title = QStringLiteral("上一段でスコア100");
    score.goal = AssignmentGoal::Score;
    score.target = 100;
    QVERIFY(f.history.saveAssignment(twice));
    QVERIFY(f.history.saveAssignment(score));
    QCOMPARE(f.history.record(positionRun(120, QDate(2026, 12, 2))), HistoryStatus::Written);

    auto window = std::make_unique<Tassignments>(f.services);
    // The unique_ptr owns the window, so closing it must not delete it as well.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    TestSupport::showActive(*window);
    auto* table = window->findChild<QTableWidget*>(QStringLiteral("Assignments"));
    QCOMPARE(table->rowCount(), 2);
    // In the order of their periods, then titles.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("上一段でスコア100"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("最高 120 / 100（1回）"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("達成"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("上一段を二回"));
    QCOMPARE(table->item(1, 3)->text(), QStringLiteral("1/2回"));
    QCOMPARE(table->item(1, 4)->text(), QStringLiteral("取り組み中"));
    // The one done is told, once.
    QCOMPARE(f.boxes.shown.size(), 1);
    QVERIFY(f.boxes.shown.first().text.contains(QStringLiteral("「上一段でスコア100」")));
    window.reset();
    window = std::make_unique<Tassignments>(f.services);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    TestSupport::showActive(*window);
    QCOMPARE(f.boxes.shown.size(), 1);

    // Its button starts exactly that drill: the row group, the time mode, the run window.
    f.state.TimeMode = TimeModeValue::Seconds30;
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Start")), Qt::LeftButton);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PositionRun});
    QCOMPARE(int(f.state.CourseNo), 5);
    QCOMPARE(f.state.TimeMode, TimeModeValue::Minute);
    QCOMPARE(int(f.state.FirstKey), 14);
    QCOMPARE(int(f.state.LastKey), 37);
    QVERIFY(window->isHidden());
}

QTEST_MAIN(tst_Tassignments)
#include "tst_Tassignments.moc"
