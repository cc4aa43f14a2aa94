#include "history/DeadlineBackend.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Runs cross from the worker in batches; the worker waits while this many are not yet taken, so a
// long reading never piles up in memory.
constexpr size_t kMostWaitingRuns = 4096;

qint64 msSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

qint64 msSinceEpoch()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

} // namespace

// One call handed to the worker, shared by the caller and the worker: whichever lets go last
// frees it, so a caller that gave up leaves nothing the worker could still write into.
struct DeadlineBackend::Job
{
    std::function<HistoryResult(RunBackend&, Job&)> work;
    bool cutWhenGivenUp = false;
    // When the work last moved on (a write's next run taken): a write is stuck only after kStuckMs
    // without a step, however long a large batch takes.
    std::atomic<qint64> lastStepMs{0};

    void stepped() { lastStepMs = msSinceEpoch(); }

    std::mutex mutex;
    std::condition_variable changed;
    bool done = false;
    bool givenUp = false;
    HistoryResult result;
    std::vector<RunRecord> runs; // streamed, not yet visited by the caller

    // On the worker: hands a streamed run to the caller, a batch at a time; false once the caller
    // does not want more.
    bool hand(const RunRecord& run)
    {
        batch.push_back(run);
        return batch.size() < kBatch || flush();
    }
    // On the worker: hands the runs gathered over, waiting while the caller has too many to take.
    bool flush()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return givenUp || runs.size() < kMostWaitingRuns; });
        if (givenUp) {
            batch.clear();
            return false;
        }
        const bool wasEmpty = runs.empty();
        if (wasEmpty)
            runs.swap(batch);
        else
            runs.insert(runs.end(), std::make_move_iterator(batch.begin()),
                        std::make_move_iterator(batch.end()));
        batch.clear();
        if (wasEmpty)
            changed.notify_all();
        return true;
    }

    static constexpr size_t kBatch = 256;
    std::vector<RunRecord> batch; // the worker's alone
};

struct DeadlineBackend::Worker
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::shared_ptr<Job>> jobs;
    std::shared_ptr<Job> running;
    Clock::time_point runningSince;
    bool cutRunning = false;
    bool stopping = false;
    RunBackend* backend = nullptr; // made and removed on the worker thread, under the mutex
    QThread* thread = nullptr;

    void run(const Make& make)
    {
        std::unique_ptr<RunBackend> own;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopping || !jobs.empty(); });
                if (stopping)
                    break;
                job = jobs.front();
                jobs.pop_front();
                {
                    std::lock_guard jobLock(job->mutex);
                    if (job->givenUp)
                        continue;
                }
                running = job;
                runningSince = Clock::now();
                job->stepped();
                cutRunning = false;
            }
            if (!own) {
                std::unique_ptr<RunBackend> made = make();
                std::lock_guard lock(mutex);
                own = std::move(made);
                backend = own.get();
            }
            HistoryResult result = job->work(*own, *job);
            {
                std::lock_guard lock(mutex);
                running.reset();
            }
            std::lock_guard jobLock(job->mutex);
            job->result = std::move(result);
            job->done = true;
            job->changed.notify_all();
        }
        std::lock_guard lock(mutex);
        backend = nullptr;
        own.reset();
    }

    // Under the mutex: cuts the call under way off if its caller gave up on it and it reads, or has
    // run too long.
    void cutIfAbandoned(bool force)
    {
        if (!running || cutRunning || !backend)
            return;
        bool givenUp = false;
        {
            std::lock_guard jobLock(running->mutex);
            givenUp = running->givenUp;
        }
        if (!givenUp)
            return;
        if (force || running->cutWhenGivenUp || msSinceEpoch() - running->lastStepMs >= kStuckMs) {
            cutRunning = true;
            backend->interrupt();
        }
    }
};

DeadlineBackend::DeadlineBackend(const QString& location, Make make, int deadlineMs)
    : m_location(location), m_deadlineMs(deadlineMs), m_worker(std::make_shared<Worker>()),
      m_lateAcks(std::make_shared<LateAcks>()), m_madeOn(QThread::currentThread())
{
    std::shared_ptr<Worker> worker = m_worker;
    worker->thread = QThread::create([worker, make = std::move(make)] { worker->run(make); });
    worker->thread->start();
}

DeadlineBackend::~DeadlineBackend()
{
    {
        std::lock_guard lock(m_worker->mutex);
        m_worker->stopping = true;
        for (const std::shared_ptr<Job>& job : m_worker->jobs) {
            std::lock_guard jobLock(job->mutex);
            job->givenUp = true;
        }
        m_worker->jobs.clear();
        if (m_worker->running) {
            {
                std::lock_guard jobLock(m_worker->running->mutex);
                m_worker->running->givenUp = true;
                m_worker->running->changed.notify_all();
            }
            if (m_worker->backend)
                m_worker->backend->interrupt();
        }
        m_worker->wake.notify_all();
    }
    // A connection still being made gives up within libpq's own connect limit.
    m_worker->thread->wait();
    delete m_worker->thread;
}

QString DeadlineBackend::lateMessage() const
{
    return QStringLiteral("%1 が %2 秒以内に応答しませんでした")
        .arg(m_location)
        .arg(QString::number(m_deadlineMs / 1000.0, 'f', 1));
}

void DeadlineBackend::setWaiting(ServerWaiting* waiting)
{
    m_waiting = waiting;
    m_waitingThread = QThread::currentThread();
}

void DeadlineBackend::interrupt()
{
    std::lock_guard lock(m_worker->mutex);
    if (m_worker->running && m_worker->backend)
        m_worker->backend->interrupt();
}

HistoryResult DeadlineBackend::call(const std::function<HistoryResult(RunBackend&, Job&)>& work,
                                    Patience patience, bool cutWhenGivenUp, const RunVisitor* visit,
                                    bool* answered)
{
    if (answered)
        *answered = false;
    if (m_refresh && QThread::currentThread() == m_madeOn)
        m_refresh();
    auto job = std::make_shared<Job>();
    job->work = work;
    job->cutWhenGivenUp = cutWhenGivenUp;
    bool stuckAhead = false;
    {
        std::lock_guard lock(m_worker->mutex);
        // A call given up earlier that still holds the worker is cut off, so this one gets its turn.
        m_worker->cutIfAbandoned(false);
        if (m_worker->running) {
            std::lock_guard jobLock(m_worker->running->mutex);
            stuckAhead = m_worker->running->givenUp;
        }
        m_worker->jobs.push_back(job);
        m_worker->wake.notify_all();
    }
    const Clock::time_point started = Clock::now();
    const auto deadline = std::chrono::milliseconds(m_deadlineMs);
    // Behind a call the server has not answered in time, this one is late already: a window that
    // reads several figures waits for one deadline, not one for each.
    Clock::time_point lastNews = stuckAhead ? started - deadline : started;
    // cut: the server is late, so the call is cut off (a reading) or left to finish (a write); a
    // reading that its visitor stopped ends at its next run by itself.
    const auto giveUp = [&](bool cut) {
        {
            std::lock_guard jobLock(job->mutex);
            job->givenUp = true;
            job->runs.clear();
            job->changed.notify_all();
        }
        if (!cut)
            return;
        std::lock_guard lock(m_worker->mutex);
        m_worker->cutIfAbandoned(false);
    };
    std::unique_lock lock(job->mutex);
    for (;;) {
        if (!job->runs.empty()) {
            std::vector<RunRecord> taken;
            taken.swap(job->runs);
            job->changed.notify_all();
            lock.unlock();
            for (const RunRecord& run : taken) {
                if (!(*visit)(run)) {
                    // Stopped by the visitor: what was read is all that is wanted.
                    giveUp(false);
                    return HistoryResult::written();
                }
            }
            lastNews = Clock::now();
            lock.lock();
            continue;
        }
        if (job->done) {
            if (answered)
                *answered = true;
            return job->result;
        }
        if (Clock::now() - lastNews < deadline) {
            job->changed.wait_until(lock, lastNews + deadline);
            continue;
        }
        if (patience == Patience::Ask && m_waiting && m_waitingThread == QThread::currentThread()) {
            lock.unlock();
            const bool on = m_waiting->keepWaiting(msSince(started));
            lock.lock();
            if (on) {
                if (job->runs.empty() && !job->done)
                    job->changed.wait_for(lock, std::chrono::milliseconds(kWaitStepMs));
                continue;
            }
        }
        lock.unlock();
        giveUp(true);
        return HistoryResult::failed(HistoryFault::Unreachable, lateMessage());
    }
}

HistoryResult
DeadlineBackend::streamed(const std::function<HistoryResult(RunBackend&, const RunVisitor&)>& work,
                          const RunVisitor& visit)
{
    return call(
        [work](RunBackend& backend, Job& job) {
            HistoryResult result = work(backend, [&job](const RunRecord& run) { return job.hand(run); });
            job.flush();
            return result;
        },
        Patience::Ask, true, &visit);
}

HistoryResult DeadlineBackend::store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                                     qint64& added)
{
    added = 0;
    // The worker gets its own copy: the caller's runs may be gone by the time it gets to them. Runs
    // the server took after their caller had given up are kept already: the journal hands them
    // over again, and they are acknowledged here without going to the server once more.
    auto runs = std::make_shared<std::vector<RunRecord>>();
    runs->reserve(size_t(count));
    {
        std::lock_guard lock(m_lateAcks->mutex);
        for (qint64 i = 0; i < count; ++i) {
            const RunRecord& run = runAt(i);
            if (run.uid.isEmpty() || !m_lateAcks->uids.remove(run.uid))
                runs->push_back(run);
        }
    }
    if (runs->empty())
        return HistoryResult::written();
    auto stored = std::make_shared<qint64>(0);
    std::shared_ptr<LateAcks> lateAcks = m_lateAcks;
    const HistoryResult result = call(
        [runs, stored, lateAcks](RunBackend& backend, Job& job) {
            const HistoryResult kept = backend.store(
                qint64(runs->size()),
                [&runs, &job](qint64 i) -> const RunRecord& {
                    job.stepped();
                    return (*runs)[size_t(i)];
                },
                *stored);
            bool givenUp = false;
            {
                std::lock_guard jobLock(job.mutex);
                givenUp = job.givenUp;
            }
            if (kept.ok() && givenUp) {
                std::lock_guard lock(lateAcks->mutex);
                // Bounded: a program that never hands them over again does not gather them for ever.
                if (lateAcks->uids.size() < kMostLateAcks) {
                    for (const RunRecord& run : *runs) {
                        if (!run.uid.isEmpty())
                            lateAcks->uids.insert(run.uid);
                    }
                }
            }
            return kept;
        },
        Patience::Deadline, false);
    if (result.ok())
        added = *stored;
    return result;
}

HistoryResult DeadlineBackend::latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                                          std::vector<RunRecord>& runs)
{
    runs.clear();
    auto found = std::make_shared<std::vector<RunRecord>>();
    const HistoryResult result =
        call([owner, choice, limit, found](RunBackend& backend,
                                           Job&) { return backend.latestRuns(owner, choice, limit, *found); },
             Patience::Ask, true);
    if (result.ok())
        runs = std::move(*found);
    return result;
}

HistoryResult DeadlineBackend::latestKeys(const RunOwner& owner, int runs, KeyWindow& window)
{
    window = KeyWindow{};
    auto found = std::make_shared<KeyWindow>();
    const HistoryResult result = call(
        [owner, runs, found](RunBackend& backend, Job&) { return backend.latestKeys(owner, runs, *found); },
        Patience::Ask, true);
    if (result.ok())
        window = *found;
    return result;
}

HistoryResult DeadlineBackend::runCount(const RunOwner& owner, qint64& count)
{
    count = 0;
    auto found = std::make_shared<qint64>(0);
    const HistoryResult result =
        call([owner, found](RunBackend& backend, Job&) { return backend.runCount(owner, *found); },
             Patience::Ask, true);
    if (result.ok())
        count = *found;
    return result;
}

HistoryResult DeadlineBackend::forEachLatestRunKeys(const RunOwner& owner, int runs, const RunVisitor& visit)
{
    return streamed(
        [owner, runs](RunBackend& backend, const RunVisitor& hand) {
            return backend.forEachLatestRunKeys(owner, runs, hand);
        },
        visit);
}

HistoryResult DeadlineBackend::forEachRun(const RunOwner& owner, const RunVisitor& visit)
{
    return streamed(
        [owner](RunBackend& backend, const RunVisitor& hand) { return backend.forEachRun(owner, hand); },
        visit);
}

HistoryResult DeadlineBackend::forEachRunFigures(const RunOwner& owner, std::optional<Drill> drill,
                                                 const RunVisitor& visit)
{
    return streamed(
        [owner, drill](RunBackend& backend, const RunVisitor& hand) {
            return backend.forEachRunFigures(owner, drill, hand);
        },
        visit);
}

HistoryResult DeadlineBackend::forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                               const RunVisitor& visit)
{
    return streamed(
        [className, from, to](RunBackend& backend, const RunVisitor& hand) {
            return backend.forEachClassRun(className, from, to, hand);
        },
        visit);
}

HistoryResult DeadlineBackend::classExtras(const QString& className, const QDate& from, const QDate& to,
                                           ClassExtras& extras)
{
    extras = ClassExtras{};
    auto found = std::make_shared<ClassExtras>();
    const HistoryResult result =
        call([className, from, to, found](RunBackend& backend,
                                          Job&) { return backend.classExtras(className, from, to, *found); },
             Patience::Ask, true);
    if (result.ok())
        extras = *found;
    return result;
}

HistoryResult DeadlineBackend::classSums(const QString& className, const QDate& from, const QDate& to,
                                         int latestScores, int keyRuns, ClassSums& sums)
{
    sums = ClassSums{};
    auto found = std::make_shared<ClassSums>();
    const HistoryResult result = call(
        [className, from, to, latestScores, keyRuns, found](RunBackend& backend, Job&) {
            return backend.classSums(className, from, to, latestScores, keyRuns, *found);
        },
        Patience::Ask, true);
    if (result.ok())
        sums = std::move(*found);
    return result;
}

HistoryErasure DeadlineBackend::eraseUser(const RunOwner& owner)
{
    return erase(owner, false);
}

HistoryResult DeadlineBackend::levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes)
{
    passes.clear();
    auto found = std::make_shared<std::vector<LevelPass>>();
    const HistoryResult result =
        call([owner, found](RunBackend& backend, Job&) { return backend.levelPasses(owner, *found); },
             Patience::Deadline, true);
    if (result.ok())
        passes = std::move(*found);
    return result;
}

HistoryResult DeadlineBackend::classLevelPasses(const QString& className, const QDate& to,
                                                std::vector<LevelPass>& passes)
{
    passes.clear();
    auto found = std::make_shared<std::vector<LevelPass>>();
    const HistoryResult result =
        call([className, to, found](RunBackend& backend,
                                    Job&) { return backend.classLevelPasses(className, to, *found); },
             Patience::Ask, true);
    if (result.ok())
        passes = std::move(*found);
    return result;
}

HistoryResult DeadlineBackend::assignments(const QString& className, std::vector<Assignment>& found)
{
    found.clear();
    auto read = std::make_shared<std::vector<Assignment>>();
    const HistoryResult result =
        call([className, read](RunBackend& backend, Job&) { return backend.assignments(className, *read); },
             Patience::Ask, true);
    if (result.ok())
        found = std::move(*read);
    return result;
}

HistoryResult DeadlineBackend::saveAssignment(const Assignment& assignment)
{
    return call([assignment](RunBackend& backend, Job&) { return backend.saveAssignment(assignment); },
                Patience::Deadline, false);
}

HistoryErasure DeadlineBackend::erasePupil(const RunOwner& owner)
{
    return erase(owner, true);
}

HistoryErasure DeadlineBackend::erase(const RunOwner& owner, bool asTeacher)
{
    auto erased = std::make_shared<qint64>(0);
    bool answered = false;
    const HistoryResult result = call(
        [owner, erased, asTeacher](RunBackend& backend, Job&) {
            const HistoryErasure erasure = asTeacher ? backend.erasePupil(owner) : backend.eraseUser(owner);
            *erased = erasure.erasedRuns;
            return static_cast<const HistoryResult&>(erasure);
        },
        Patience::Ask, false, nullptr, &answered);
    HistoryErasure answer;
    static_cast<HistoryResult&>(answer) = result;
    // Given up before the server answered, how many were erased is not known.
    if (answered)
        answer.erasedRuns = *erased;
    return answer;
}
