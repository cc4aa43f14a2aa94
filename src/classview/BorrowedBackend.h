/*
 * Wraps a reference to another RunBackend and forwards its overrides to it, some in the class body
 * and the rest in the .cpp file. It holds no other state, so the lent backend must outlive it, and
 * destroying it leaves that backend alone. A virtual method added to RunBackend with a default
 * body has to be forwarded here too, or the default would run in place of the lent backend's own.
 */
#pragma once

#include "history/RunBackend.h"

// Another history's backend, lent: a report opened from the class view reads the pupil's class
// through a history of its own (whose state names that class) while the runs stay where the
// program's history keeps them, on the same connection.
class BorrowedBackend final : public RunBackend
{
public:
    // Being explicit, it keeps a RunBackend from being turned into a borrowed one by an implicit
    // conversion.
    explicit BorrowedBackend(RunBackend& lent) : m_lent(lent) {}

    QString location() const override;
    HistoryResult store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                        qint64& added) override;
    HistoryResult latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                             std::vector<RunRecord>& runs) override;
    HistoryResult latestKeys(const RunOwner& owner, int runs, KeyWindow& window) override;
    HistoryResult forEachLatestRunKeys(const RunOwner& owner, int runs, const RunVisitor& visit) override;
    HistoryResult runCount(const RunOwner& owner, qint64& count) override;
    HistoryResult forEachRun(const RunOwner& owner, const RunVisitor& visit) override;
    HistoryResult forEachRunFigures(const RunOwner& owner, std::optional<Drill> drill,
                                    const RunVisitor& visit) override;
    HistoryResult forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                  const RunVisitor& visit) override;
    HistoryResult classExtras(const QString& className, const QDate& from, const QDate& to,
                              ClassExtras& extras) override
    {
        return m_lent.classExtras(className, from, to, extras);
    }
    HistoryResult classSums(const QString& className, const QDate& from, const QDate& to, int latestScores,
                            int keyRuns, ClassSums& sums) override
    {
        return m_lent.classSums(className, from, to, latestScores, keyRuns, sums);
    }
    HistoryErasure eraseUser(const RunOwner& owner) override;
    HistoryErasure erasePupil(const RunOwner& owner) override;
    QString setAsidePath() const override;
    // The waiting object is set on the lent backend, so it is shared with the lending history, and
    // destroying this wrapper does not take it back.
    void setWaiting(ServerWaiting* waiting) override { m_lent.setWaiting(waiting); }
    // Reaches the lent backend itself, so its effect is not confined to calls made through this
    // wrapper.
    void interrupt() override { m_lent.interrupt(); }
    HistoryResult levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes) override
    {
        return m_lent.levelPasses(owner, passes);
    }
    HistoryResult classLevelPasses(const QString& className, const QDate& to,
                                   std::vector<LevelPass>& passes) override
    {
        return m_lent.classLevelPasses(className, to, passes);
    }
    HistoryResult assignments(const QString& className, std::vector<Assignment>& found) override
    {
        return m_lent.assignments(className, found);
    }
    // A write, like store() and the erasures: it goes to the lending history's backend.
    HistoryResult saveAssignment(const Assignment& assignment) override
    {
        return m_lent.saveAssignment(assignment);
    }

private:
    // A reference cannot be pointed elsewhere later, so a wrapper stays with one backend for its
    // whole life.
    RunBackend& m_lent;
};
