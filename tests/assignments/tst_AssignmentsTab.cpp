#include "assignments/AssignmentsTab.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QTableWidget>
#include <QTest>

namespace {

RunRecord wordRun(const QString& user, int score, const QDate& day, RunEnding ending = RunEnding::Timed)
{
    RunRecord run;
    run.user = user;
    run.className = QStringLiteral("1年2組");
    run.drill = Drill::Word;
    run.course = 0;
    run.timeMode = int(TimeModeValue::Seconds30);
    run.ending = ending;
    run.startedAt = QDateTime(day, QTime(10, 0));
    run.seconds = ending == RunEnding::Timed ? 30 : 10;
    run.hits = score;
    run.score = score;
    return run;
}

QString cell(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("(none)");
}

} // namespace

class tst_AssignmentsTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void teacherSetsAndSeesWhoDidIt();
};

void tst_AssignmentsTab::teacherSetsAndSeesWhoDidIt()
{
    ServicesFixture f;
    f.useFolder();
    f.state.DataDir = f.folder();
    f.state.ClassName = QStringLiteral("1年2組");
    f.clock.moment = QDateTime(QDate(2026, 12, 1), QTime(8, 0));
    const QDate day(2026, 12, 2);
    for (const RunRecord& run :
         {wordRun(QStringLiteral("佐藤"), 50, day), wordRun(QStringLiteral("佐藤"), 70, day),
          wordRun(QStringLiteral("佐藤"), 90, day, RunEnding::Exit), wordRun(QStringLiteral("鈴木"), 60, day),
          wordRun(QStringLiteral("高橋"), 99, QDate(2026, 11, 20))})
        QCOMPARE(f.history.record(run), HistoryStatus::Written);

    AssignmentsTab tab(f.services);
    std::optional<Assignment> answer;
    tab.setEditor([&answer](const Assignment& asked) -> std::optional<Assignment> {
        if (!answer)
            return std::nullopt;
        Assignment a = *answer;
        a.uid = asked.uid;
        return a;
    });
    // Cancelled: nothing made.
    QVERIFY(!tab.create());
    Assignment twice;
    twice.title = QStringLiteral("基礎英単語を二回");
    twice.drill = Drill::Word;
    twice.course = 0;
    twice.timeMode = int(TimeModeValue::Seconds30);
    twice.goal = AssignmentGoal::Runs;
    twice.target = 2;
    twice.firstDay = QDate(2026, 12, 1);
    twice.lastDay = QDate(2026, 12, 7);
    answer = twice;
    QVERIFY(tab.create());

    const auto* list = tab.findChild<QTableWidget*>(QStringLiteral("AssignmentList"));
    const auto* progress = tab.findChild<QTableWidget*>(QStringLiteral("AssignmentProgress"));
    QCOMPARE(list->rowCount(), 1);
    QCOMPARE(cell(list, 0, 3), QStringLiteral("受付中"));
    // The pupils with a run in the period: 佐藤 two full runs (the EXIT one does not count), 鈴木 one;
    // 高橋's run was before it.
    QCOMPARE(progress->rowCount(), 2);
    QStringList rows;
    for (int r = 0; r < progress->rowCount(); ++r)
        rows.append(
            QStringLiteral("%1 %2 %3 %4")
                .arg(cell(progress, r, 1), cell(progress, r, 2), cell(progress, r, 3), cell(progress, r, 5)));
    rows.sort();
    QCOMPARE(rows,
             (QStringList{QStringLiteral("佐藤 達成 2/2回 70"), QStringLiteral("鈴木 取り組み中 1/2回 60")}));

    // Edited to a score of 65, then closed.
    Assignment score = twice;
    score.goal = AssignmentGoal::Score;
    score.target = 65;
    answer = score;
    QVERIFY(tab.edit(0));
    QCOMPARE(list->rowCount(), 1);
    rows.clear();
    for (int r = 0; r < progress->rowCount(); ++r)
        rows.append(cell(progress, r, 1) + u' ' + cell(progress, r, 2));
    rows.sort();
    QCOMPARE(rows, (QStringList{QStringLiteral("佐藤 達成"), QStringLiteral("鈴木 取り組み中")}));
    QVERIFY(tab.closeAssignment(0));
    QCOMPARE(cell(list, 0, 3), QStringLiteral("締切"));
    QCOMPARE(f.history.assignments().size(), size_t(1));
    QVERIFY(f.history.assignments().front().closed);

    // Saved like the other tabs.
    const QString csv = f.folder() + QStringLiteral("assignments.csv");
    QVERIFY(tab.saveCsvTo(csv, CsvEncoding::Utf8WithBom));
    const QString text = QString::fromUtf8(TestSupport::readFile(csv));
    QVERIFY2(text.contains(QStringLiteral("基礎英単語を二回,佐藤,達成,最高 70 / 65（2回）,2,70")),
             qPrintable(text));
    const QString pdf = f.folder() + QStringLiteral("assignments.pdf");
    QVERIFY(tab.savePdfTo(pdf));
    QVERIFY(TestSupport::readFile(pdf).startsWith("%PDF"));
}

QTEST_MAIN(tst_AssignmentsTab)
#include "tst_AssignmentsTab.moc"
