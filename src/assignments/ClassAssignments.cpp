/*
 * Works out how far each pupil of a class is with each assignment, then lays the result out as a
 * report sheet. load() finds the widest span of days, walks the class's runs over it once, adds
 * them to the pupils' progress and then marks the levels passed. sheet() turns the rows into two
 * tables and a note. It finds an assignment through the row's index, so it must be given the same
 * assignments, in the same order, as load() was.
 */
#include "assignments/ClassAssignments.h"

#include "history/HistoryStore.h"

#include <QHash>

#include <algorithm>
#include <map>

namespace ClassAssignments {

std::vector<ClassAssignmentRow> load(HistoryStore& history, const QString& className,
                                     const std::vector<Assignment>& assignments)
{
    std::vector<ClassAssignmentRow> rows;
    if (assignments.empty())
        return rows;
    QDate from = assignments.front().firstDay;
    QDate to = assignments.front().lastDay;
    for (const Assignment& a : assignments) {
        // The span covers all the assignments: 1 to 7 May and 5 to 20 May give 1 to 20 May. One
        // invalid day makes its end of the span invalid for good, since the test on from or to
        // keeps it so.
        from = !from.isValid() || !a.firstDay.isValid() ? QDate() : std::min(from, a.firstDay);
        to = !to.isValid() || !a.lastDay.isValid() ? QDate() : std::max(to, a.lastDay);
    }
    // Each pupil by the folded name, shown as first seen.
    std::map<QByteArray, std::pair<QString, std::vector<AssignmentProgress>>> pupils;
    // Only a level goal needs the passes, so without one the query per pupil is left out.
    bool levels = false;
    for (const Assignment& a : assignments)
        levels = levels || a.goal == AssignmentGoal::Level;
    history.forEachClassRun(className, from, to, [&](const RunRecord& run) {
        // Names that fold to the same key share one entry. The progress list is sized at the
        // pupil's first run, so that slot i belongs to assignment i.
        auto& pupil = pupils[RunOwner::keyOf(run.user)];
        if (pupil.first.isEmpty()) {
            pupil.first = run.user;
            pupil.second.resize(assignments.size());
        }
        // Each run is offered to every assignment, and add() is given the assignment to judge it
        // by, as the common span may reach beyond that assignment's own days.
        for (size_t i = 0; i < assignments.size(); ++i)
            AssignmentProgressOf::add(pupil.second[i], assignments[i], run);
        return true;
    });
    for (auto& [key, pupil] : pupils) {
        if (levels) {
            // A pass counts for an assignment only if both level and family match; the date of the
            // pass is not looked at here.
            const std::vector<LevelPass> passes = history.levelPasses(RunOwner{className, key});
            for (size_t i = 0; i < assignments.size(); ++i)
                for (const LevelPass& pass : passes)
                    if (assignments[i].goal == AssignmentGoal::Level && pass.level == assignments[i].level &&
                        pass.family == levelFamilyOf(assignments[i].drill, assignments[i].inputWay))
                        pupil.second[i].levelPassed = true;
        }
        for (size_t i = 0; i < assignments.size(); ++i)
            rows.push_back({pupil.first, i, pupil.second[i]});
    }
    // The rows were added pupil by pupil, in key order. Sorting by assignment alone groups them,
    // and a stable sort keeps the pupil order inside each group: A0 A1 B0 B1 becomes A0 B0 A1 B1.
    std::stable_sort(rows.begin(), rows.end(), [](const ClassAssignmentRow& a, const ClassAssignmentRow& b) {
        return a.assignment < b.assignment;
    });
    return rows;
}

ReportSheet sheet(const QString& className, const std::vector<Assignment>& assignments,
                  const std::vector<ClassAssignmentRow>& rows)
{
    ReportSheet sheet;
    sheet.user = className.isEmpty() ? QStringLiteral("クラスなし") : className;
    sheet.title = QStringLiteral("課題 ") + sheet.user;
    SheetPart part{QStringLiteral("課題"), {}};
    // AssignmentsTab looks both tables up by their names, so a name must be changed in both places
    // together.
    SheetTable list{QStringLiteral("AssignmentList"),
                    QStringLiteral("課題"),
                    {{QStringLiteral("課題"), SheetAlignment::Left, 110},
                     {QStringLiteral("内容"), SheetAlignment::Left, 210},
                     {QStringLiteral("期間"), SheetAlignment::Centre, 120},
                     {QStringLiteral("状態"), SheetAlignment::Centre, 50}},
                    {}};
    for (const Assignment& a : assignments)
        list.rows.push_back({a.title, AssignmentProgressOf::goalText(a),
                             a.firstDay.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral("～") +
                                 a.lastDay.toString(QStringLiteral("yyyy/MM/dd")),
                             a.closed ? QStringLiteral("締切") : QStringLiteral("受付中")});
    part.blocks.push_back(SheetBlock::ofTable(std::move(list)));
    SheetTable progress{QStringLiteral("AssignmentProgress"),
                        QStringLiteral("生徒ごとの課題"),
                        {{QStringLiteral("課題"), SheetAlignment::Left, 110},
                         {QStringLiteral("生徒"), SheetAlignment::Left, 100},
                         {QStringLiteral("状態"), SheetAlignment::Centre, 60},
                         {QStringLiteral("進み具合"), SheetAlignment::Left, 150},
                         {QStringLiteral("回数"), SheetAlignment::Right, 40},
                         {QStringLiteral("最高スコア"), SheetAlignment::Right, 60}},
                        {}};
    for (const ClassAssignmentRow& row : rows) {
        const Assignment& a = assignments[row.assignment];
        // The cells follow the column order above. A best score below 0 means there is none and
        // prints as a dash.
        progress.rows.push_back(
            {a.title, row.pupil, AssignmentProgressOf::stateText(row.progress.state(a)), row.progress.text(a),
             QString::number(row.progress.runs),
             row.progress.bestScore < 0 ? QStringLiteral("－") : QString::number(row.progress.bestScore)});
    }
    part.blocks.push_back(SheetBlock::ofTable(std::move(progress)));
    part.blocks.push_back(SheetBlock::ofNote(
        QStringLiteral("AssignmentNote"),
        QStringLiteral(
            "課題の期間に練習のあった生徒が並びます。時間のある練習は時間いっぱい練習した回だけを数えます。"),
        NoteStyle::Small));
    sheet.parts.push_back(std::move(part));
    return sheet;
}

} // namespace ClassAssignments
