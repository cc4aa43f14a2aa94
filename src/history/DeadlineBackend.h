#pragma once

#include "history/RunBackend.h"

#include <QSet>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <mutex>

// A backend far away (the class's server) kept off the caller's thread: the real backend lives on a
// worker thread of its own, with its own connection, and every call is handed to it and waited for
// no longer than a deadline the program keeps itself, whatever the network does (refused, silent,
// hung, slow, half-open). So a window never stops answering for longer than the deadline:
// - a store (a run's end, handing the journal over) gives up at the deadline and says the server
//   did not answer, so HistoryStore keeps the runs in the pending journal; should the server
//   take them late after all, the runs' uids keep them once when the journal is handed over;
// - a reading or an erasure past its deadline asks the ServerWaiting given (setWaiting) whether to
//   wait on, and gives up without one; a reading's runs come across as they arrive, and the
//   deadline counts from the last thing the server sent.
// A call that was given up is cut off (RunBackend::interrupt) at once if it reads, or once it has
// gone kStuckMs without taking its next run if it writes (a slow server may still take the runs:
// such runs are remembered, and acknowledged at once when the journal hands them over again), so
// the worker is free again.
// Calls are taken in the order they were made; one given up before its turn is never made.
class DeadlineBackend final : public RunBackend
{
public:
    static constexpr int kDeadlineMs = 1500;
    static constexpr int kStuckMs = 6000;
    static constexpr int kWaitStepMs = 50;

    // Makes the real backend, on the worker thread.
    using Make = std::function<std::unique_ptr<RunBackend>()>;

    DeadlineBackend(const QString& location, Make make, int deadlineMs = kDeadlineMs);
    ~DeadlineBackend() override;
    DeadlineBackend(const DeadlineBackend&) = delete;
    DeadlineBackend& operator=(const DeadlineBackend&) = delete;

    QString location() const override { return m_location; }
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
                              ClassExtras& extras) override;
    HistoryResult classSums(const QString& className, const QDate& from, const QDate& to, int latestScores,
                            int keyRuns, ClassSums& sums) override;
    HistoryErasure eraseUser(const RunOwner& owner) override;
    HistoryErasure erasePupil(const RunOwner& owner) override;
    // The levels passed: at a run's end, so given up at the deadline without asking.
    HistoryResult levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes) override;
    // A class's levels: a reading, so past the deadline the waiting is asked.
    HistoryResult classLevelPasses(const QString& className, const QDate& to,
                                   std::vector<LevelPass>& passes) override;
    HistoryResult assignments(const QString& className, std::vector<Assignment>& found) override;
    HistoryResult saveAssignment(const Assignment& assignment) override;
    void setWaiting(ServerWaiting* waiting) override;
    void interrupt() override;

    // Called at the start of every call made on the thread that made this backend (where the program's
    // state lives): e.g. to hand a password typed meanwhile to the worker.
    void setRefresh(std::function<void()> refresh) { m_refresh = std::move(refresh); }

    // The Japanese message of a call the server did not answer in time.
    QString lateMessage() const;

    struct Job;
    struct Worker;
    // The uids of runs a store kept after its caller had given up on it.
    struct LateAcks
    {
        std::mutex mutex;
        QSet<QString> uids;
    };
    static constexpr qsizetype kMostLateAcks = 100000;

private:
    HistoryErasure erase(const RunOwner& owner, bool asTeacher);
    enum class Patience
    {
        Deadline, // give up at the deadline (writes)
        Ask,      // ask the waiting past the deadline (readings, erasing)
    };
    // Hands the work over and waits for it; streamed runs are visited here, on the caller's thread.
    HistoryResult call(const std::function<HistoryResult(RunBackend&, Job&)>& work, Patience patience,
                       bool cutWhenGivenUp, const RunVisitor* visit = nullptr, bool* answered = nullptr);
    HistoryResult streamed(const std::function<HistoryResult(RunBackend&, const RunVisitor&)>& work,
                           const RunVisitor& visit);

    QString m_location;
    int m_deadlineMs;
    std::shared_ptr<Worker> m_worker;
    std::shared_ptr<LateAcks> m_lateAcks;
    std::function<void()> m_refresh;
    QThread* m_madeOn = nullptr;
    ServerWaiting* m_waiting = nullptr;
    QThread* m_waitingThread = nullptr;
};
