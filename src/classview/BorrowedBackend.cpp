/*
 * Hands each call to the lent backend with the same arguments and returns its answer as it is.
 * Nothing is cached, checked or changed on the way, so results and failures are the ones the lent
 * backend gives.
 */
#include "classview/BorrowedBackend.h"

QString BorrowedBackend::location() const
{
    return m_lent.location();
}

// added is passed on by reference, so the lent backend works on the caller's own variable.
HistoryResult BorrowedBackend::store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                                     qint64& added)
{
    return m_lent.store(count, runAt, added);
}

HistoryResult BorrowedBackend::latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                                          std::vector<RunRecord>& runs)
{
    return m_lent.latestRuns(owner, choice, limit, runs);
}

HistoryResult BorrowedBackend::latestKeys(const RunOwner& owner, int runs, KeyWindow& window)
{
    return m_lent.latestKeys(owner, runs, window);
}

HistoryResult BorrowedBackend::forEachLatestRunKeys(const RunOwner& owner, int runs, const RunVisitor& visit)
{
    return m_lent.forEachLatestRunKeys(owner, runs, visit);
}

HistoryResult BorrowedBackend::runCount(const RunOwner& owner, qint64& count)
{
    return m_lent.runCount(owner, count);
}

HistoryResult BorrowedBackend::forEachRun(const RunOwner& owner, const RunVisitor& visit)
{
    return m_lent.forEachRun(owner, visit);
}

// An unset drill is passed on unset; what that selects is for the lent backend to decide.
HistoryResult BorrowedBackend::forEachRunFigures(const RunOwner& owner, std::optional<Drill> drill,
                                                 const RunVisitor& visit)
{
    return m_lent.forEachRunFigures(owner, drill, visit);
}

HistoryResult BorrowedBackend::forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                               const RunVisitor& visit)
{
    return m_lent.forEachClassRun(className, from, to, visit);
}

// Acts on the lent backend itself, not on a copy, so what it erases is gone for the lending
// history too.
HistoryErasure BorrowedBackend::eraseUser(const RunOwner& owner)
{
    return m_lent.eraseUser(owner);
}

HistoryErasure BorrowedBackend::erasePupil(const RunOwner& owner)
{
    return m_lent.erasePupil(owner);
}

QString BorrowedBackend::setAsidePath() const
{
    return m_lent.setAsidePath();
}
