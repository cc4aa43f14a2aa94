#pragma once

#include "history/Assignment.h"
#include "history/RunBackend.h"

class HistoryStore;

#include <QString>

#include <vector>

// How far a pupil is with an assignment, from their runs (in the history and still in the journal)
// and the levels they passed.
struct AssignmentProgress
{
    enum class State
    {
        NotStarted,
        InProgress,
        Done,
    };
    int runs = 0;       // runs that count: the drill, course and time mode, full time, within the period
    int bestScore = -1; // -1 before any run counts
    int bestSpeed = -1;
    bool levelPassed = false;

    State state(const Assignment& assignment) const;
    // "2/3回", "最高 180 / 200", "合格" ...
    QString text(const Assignment& assignment) const;
};

namespace AssignmentProgressOf {

// Whether the run counts for the assignment.
bool counts(const Assignment& assignment, const RunRecord& run);
// Adds a run (which need not count) to the progress.
void add(AssignmentProgress& progress, const Assignment& assignment, const RunRecord& run);
// The progress over a pupil's runs and levels passed.
AssignmentProgress of(const Assignment& assignment, const std::vector<RunRecord>& runs,
                      const std::vector<LevelPass>& passes);

struct OwnAssignment
{
    Assignment assignment;
    AssignmentProgress progress;
};
// The user's open assignments with their progress: one read of the assignments (the copy in the data
// folder when the history cannot be read), of the user's runs and of the journal's.
// cacheOnly: the assignments from the copy in the data folder alone (the history on a server).
std::vector<OwnAssignment> own(HistoryStore& history, const QString& user, const QDate& today,
                               bool cacheOnly = false);
// Whether the PC's class has an open assignment (the copy in the data folder alone when cacheOnly).
bool anyOpen(HistoryStore& history, const QDate& today, bool cacheOnly);
// The titles of the assignments done that the user was not told of yet, now remembered as told (in
// the data folder's kAssignmentsToldFile), so each is told once.
QStringList newlyDone(const QString& dataDir, const QString& user, const std::vector<OwnAssignment>& own);
extern const QString kAssignmentsToldFile;

// Open: not closed and its last day not past.
bool isOpen(const Assignment& assignment, const QDate& today);
// "ポジション練習 ホームポジション １分・3回" and the like.
QString goalText(const Assignment& assignment);
QString stateText(AssignmentProgress::State state);

} // namespace AssignmentProgressOf
