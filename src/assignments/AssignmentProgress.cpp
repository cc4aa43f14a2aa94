/*
 * Works out how far a user is with assignments by folding runs and passed levels into a small
 * progress record, and puts goals and states into words. Each run passes through add, which asks
 * counts whether it fits the assignment; state and text then compare the record with the target.
 * One entry point works on runs and passes handed to it, the other reads them from the history
 * store for the open assignments together. Both skip a run whose uid they have met. A JSON file in
 * the data folder remembers which finished assignments a user was told of.
 */
#include "assignments/AssignmentProgress.h"

#include "history/HistoryStore.h"
#include "levels/Ladder.h"
#include "settings/DurableFile.h"
#include "settings/FileReader.h"
#include "report/ReportFigures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

// Reaching the target exactly is enough: with a target of 200 a best score of 200 is done, while
// 180 is in progress. The best values start at -1, so without a counted run they stay below any
// target of 1 or more. For a level goal the number of runs does not decide whether it is done.
AssignmentProgress::State AssignmentProgress::state(const Assignment& assignment) const
{
    bool done = false;
    switch (assignment.goal) {
    case AssignmentGoal::Runs:
        done = runs >= assignment.target;
        break;
    case AssignmentGoal::Score:
        done = bestScore >= assignment.target;
        break;
    case AssignmentGoal::Speed:
        done = bestSpeed >= assignment.target;
        break;
    case AssignmentGoal::Level:
        done = levelPassed;
        break;
    }
    if (done)
        return State::Done;
    return runs > 0 || levelPassed ? State::InProgress : State::NotStarted;
}

// A best value still at -1 is shown as a dash rather than as a number. The run count of a runs
// goal is shown as 9999 at most, which leaves the stored count and the state untouched.
QString AssignmentProgress::text(const Assignment& assignment) const
{
    switch (assignment.goal) {
    case AssignmentGoal::Runs:
        return QStringLiteral("%1/%2回").arg(std::min(runs, 9999)).arg(assignment.target);
    case AssignmentGoal::Score:
        return QStringLiteral("最高 %1 / %2（%3回）")
            .arg(bestScore < 0 ? QStringLiteral("－") : QString::number(bestScore))
            .arg(assignment.target)
            .arg(runs);
    case AssignmentGoal::Speed:
        return QStringLiteral("最高 %1 / %2%3（%4回）")
            .arg(bestSpeed < 0 ? QStringLiteral("－") : QString::number(bestSpeed))
            .arg(assignment.target)
            .arg(Levels::speedUnit(Levels::familyOf(assignment.drill, assignment.inputWay)))
            .arg(runs);
    case AssignmentGoal::Level:
        return levelPassed ? QStringLiteral("%1 合格").arg(assignment.level)
                           : QStringLiteral("%1 まだ（%2回）").arg(assignment.level).arg(runs);
    }
    return QString();
}

namespace AssignmentProgressOf {

// The Japanese drill must also match in list name and input way; for other drills these are not
// compared.
bool counts(const Assignment& a, const RunRecord& run)
{
    if (run.drill != a.drill || run.course != a.course || run.timeMode != a.timeMode)
        return false;
    if (a.drill == Drill::Japanese && (run.listName != a.listName || run.inputWay != a.inputWay))
        return false;
    // A timed mode counts the runs that went their full time; the unlimited mode every run.
    if (a.timeMode != int(TimeModeValue::Unlimited) && run.ending != RunEnding::Timed)
        return false;
    // The day the run started decides, and both end days belong to the period, so a run begun late
    // on the last day counts even if it ends after midnight. A bound that is not a valid date
    // leaves that side open. A run without a valid start day fails as soon as either bound is set.
    const QDate day = run.startedAt.date();
    if (a.firstDay.isValid() && (!day.isValid() || day < a.firstDay))
        return false;
    if (a.lastDay.isValid() && (!day.isValid() || day > a.lastDay))
        return false;
    return true;
}

// The level is looked at before counts, so a run that earned it in another course of the same
// family, or outside the period, still fulfils a level goal. Such a run adds nothing to the run
// count or the best values.
void add(AssignmentProgress& progress, const Assignment& assignment, const RunRecord& run)
{
    if (assignment.goal == AssignmentGoal::Level && run.level == assignment.level &&
        Levels::familyOf(run.drill, run.inputWay) == Levels::familyOf(assignment.drill, assignment.inputWay))
        progress.levelPassed = true;
    if (!counts(assignment, run))
        return;
    ++progress.runs;
    // Taking the maximum makes the result independent of the order in which the runs arrive.
    progress.bestScore = std::max(progress.bestScore, run.score);
    progress.bestSpeed = std::max(progress.bestSpeed, Levels::figuresOf(run).speed);
}

// Runs without a uid cannot be recognised as duplicates, so each of them is added.
AssignmentProgress of(const Assignment& assignment, const std::vector<RunRecord>& runs,
                      const std::vector<LevelPass>& passes)
{
    AssignmentProgress progress;
    QSet<QString> seen;
    for (const RunRecord& run : runs) {
        // A run in the history and still in the journal (handed over, not yet removed) counts once.
        if (!run.uid.isEmpty()) {
            if (seen.contains(run.uid))
                continue;
            seen.insert(run.uid);
        }
        add(progress, assignment, run);
    }
    // A level passed before the assignment was set counts as well: the learner holds it.
    if (assignment.goal == AssignmentGoal::Level)
        for (const LevelPass& pass : passes)
            if (pass.level == assignment.level &&
                pass.family == int(Levels::familyOf(assignment.drill, assignment.inputWay)))
                progress.levelPassed = true;
    return progress;
}

// Assignments are filtered first, and when none is open the method returns before reading any
// runs. The runs are then gone through once, each being offered to every open assignment, instead
// of being read again for each one.
std::vector<OwnAssignment> own(HistoryStore& history, const QString& user, const QDate& today, bool cacheOnly)
{
    std::vector<OwnAssignment> open;
    for (Assignment& assignment : history.assignments(nullptr, cacheOnly))
        if (isOpen(assignment, today))
            open.push_back({std::move(assignment), {}});
    if (open.empty())
        return open;
    // The passed levels are read when at least one open assignment has a level as its goal;
    // otherwise the list stays empty.
    bool levels = false;
    for (const OwnAssignment& own : open)
        levels = levels || own.assignment.goal == AssignmentGoal::Level;
    const std::vector<LevelPass> passes = levels ? history.levelPasses(user) : std::vector<LevelPass>{};
    QSet<QString> seen;
    // The set of uids is shared by the two sources below, so a run found in the history is skipped
    // when it turns up again among the waiting runs.
    const auto visit = [&](const RunRecord& run) {
        if (!run.uid.isEmpty()) {
            if (seen.contains(run.uid))
                return;
            seen.insert(run.uid);
        }
        for (OwnAssignment& own : open)
            add(own.progress, own.assignment, run);
    };
    history.forEachRun(user, visit);
    for (const RunRecord& run : history.waitingRuns(user))
        visit(run);
    // Covers levels that none of the runs read above shows. The family must match too, since the
    // same level name in another family is a different pass.
    for (OwnAssignment& own : open)
        for (const LevelPass& pass : passes)
            if (own.assignment.goal == AssignmentGoal::Level && pass.level == own.assignment.level &&
                pass.family == int(Levels::familyOf(own.assignment.drill, own.assignment.inputWay)))
                own.progress.levelPassed = true;
    return open;
}

// Stops at the first open assignment and reads no runs.
bool anyOpen(HistoryStore& history, const QDate& today, bool cacheOnly)
{
    for (const Assignment& assignment : history.assignments(nullptr, cacheOnly))
        if (isOpen(assignment, today))
            return true;
    return false;
}

// The file holds one JSON object: the key is the hex form of the user's owner key, the value an
// array of the uids of assignments already told.
const QString kAssignmentsToldFile = QStringLiteral("kibarin-assignments-told.json");

// If this user's array holds the uid of one finished assignment and a second is now done, just the
// second title is returned and the array then holds both uids. Uids are not taken out again, so an
// assignment is not announced twice even if its progress drops and recovers. Without a data folder
// nothing is returned, as nothing could be remembered.
QStringList newlyDone(const QString& dataDir, const QString& user, const std::vector<OwnAssignment>& own)
{
    QStringList titles;
    if (dataDir.isEmpty())
        return titles;
    const QString path = QDir(dataDir).filePath(kAssignmentsToldFile);
    // Content that is not a JSON object gives an empty one, so finished assignments are then told
    // again.
    QJsonObject told = QJsonDocument::fromJson(FileReader::read(path, 1024 * 1024).bytes).object();
    const QString key = QString::fromLatin1(RunOwner::keyOf(user).toHex());
    QJsonArray mine = told.value(key).toArray();
    bool changed = false;
    for (const OwnAssignment& one : own) {
        if (one.progress.state(one.assignment) != AssignmentProgress::State::Done ||
            mine.contains(QJsonValue(one.assignment.uid)))
            continue;
        titles.append(QStringLiteral("「%1」").arg(one.assignment.title));
        mine.append(one.assignment.uid);
        changed = true;
    }
    if (changed) {
        // Replaces this user's array alone; the entries of other users were read from the same
        // file and are written back with it.
        told.insert(key, mine);
        // Should the folder not take it, the notice comes again next time rather than never.
        DurableFile::replaceFile(path, QJsonDocument(told).toJson(QJsonDocument::Compact));
    }
    return titles;
}

// The last day itself is still open; the day after is not. Without a valid last day the assignment
// stays open until it is closed. The first day is not considered, so an assignment whose period
// has not begun counts as open.
bool isOpen(const Assignment& assignment, const QDate& today)
{
    return !assignment.closed && (!assignment.lastDay.isValid() || assignment.lastDay >= today);
}

// Drill, course and time mode come first and the goal is appended to them, with the unit taken
// from the level family for a speed goal. The period is not part of the text.
QString goalText(const Assignment& a)
{
    QString drill = ReportFigures::drillName(a.drill) + u' ' + ReportFigures::courseName(a.drill, a.course) +
                    u' ' + ReportFigures::timeModeName(a.timeMode);
    switch (a.goal) {
    case AssignmentGoal::Runs:
        return drill + QStringLiteral("を%1回").arg(a.target);
    case AssignmentGoal::Score:
        return drill + QStringLiteral("でスコア%1").arg(a.target);
    case AssignmentGoal::Speed:
        return drill + QStringLiteral("で%1%2").arg(a.target).arg(
                           Levels::speedUnit(Levels::familyOf(a.drill, a.inputWay)));
    case AssignmentGoal::Level:
        return drill + QStringLiteral("で%1に合格").arg(a.level);
    }
    // Reached for a goal value outside the four cases, which leaves the text without a goal.
    return drill;
}

QString stateText(AssignmentProgress::State state)
{
    switch (state) {
    case AssignmentProgress::State::NotStarted:
        return QStringLiteral("未着手");
    case AssignmentProgress::State::InProgress:
        return QStringLiteral("取り組み中");
    case AssignmentProgress::State::Done:
        return QStringLiteral("達成");
    }
    return QString();
}

} // namespace AssignmentProgressOf
