#pragma once

#include "history/HistoryResult.h"
#include "history/PendingJournal.h"
#include "history/RunBackend.h"
#include "history/RunRecord.h"
#include "history/SqliteSchema.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct AppState;
class HistoryStore;

// While it lives, the history's far backend asks waiting how to wait past its deadline.
class WaitingScope
{
public:
    WaitingScope(HistoryStore& history, ServerWaiting& waiting);
    ~WaitingScope();
    WaitingScope(const WaitingScope&) = delete;
    WaitingScope& operator=(const WaitingScope&) = delete;

private:
    HistoryStore& m_history;
    ServerWaiting& m_waiting;
};

// The practice history: every run that ended, kept by a RunBackend (the SQLite file in the data
// folder unless another backend is given). The practice clock, the report window and the options
// use this one facade, whatever keeps the runs.
//
// Users are matched within the PC's class (AppState::ClassName) as the settings file matches its
// sections (surrounding blanks dropped, A-Z folded to a-z, double-byte characters exact), so a run
// belongs to whoever signs in under any spelling of the name that finds the same records.
// Re-registering a user resets the records in kibarin.ini but keeps the history; only eraseUser
// removes it.
//
// The history stays out of the way of practice: a failure is returned, noted once in the log and
// kept in problem() for the report window, never shown in a box. No run is lost because the history
// is busy, full, read-only or out of reach: such a run waits in the pending journal (PendingJournal)
// and is handed over a batch at a time at the next run's end, after start (PendingDelivery) and when
// the report opens, in the order the runs ended; each run's uid makes handing it over twice keep it
// once. A run's end waits for one try of the backend at most. A run outside RunLimits is never
// stored: it is kept aside beside the journal.
class HistoryStore
{
public:
    static constexpr int kSchemaVersion = SqliteSchema::kVersion;
    static constexpr int32_t kApplicationId = 0x4B42524E;
    static const QString kFileName;

    explicit HistoryStore(const AppState& state);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // Keeps the runs somewhere else from now on (a database server).
    void useBackend(std::unique_ptr<RunBackend> backend);
    RunBackend& backend() { return *m_backend; }
    // How the readings and erasures of a far backend wait once past its deadline (a window that
    // keeps answering and lets the user stop); nullptr: they give up at the deadline.
    void setWaiting(ServerWaiting* waiting) { m_backend->setWaiting(waiting); }

    // Where the runs are kept: the file (or the server); empty while there is no data folder.
    QString path() const;

    // Keeps a run that ended; one without a uid is given a new one. Pending when it waits in the
    // journal; Failed only when neither the history nor the journal could take it.
    HistoryStatus record(const RunRecord& run);
    // Hands the next batch of waiting runs to the history (PendingJournal::kBatchRuns at most, so
    // that a large journal never holds a window); true when none waits any more.
    bool deliverPending();
    // The same, telling whether another batch is worth trying now (Stuck: the history did not take
    // the last one).
    enum class Delivery
    {
        Done,
        More,
        Stuck
    };
    Delivery deliverSlice();
    // How many runs wait to be written into the history, and why (in Japanese).
    qint64 pendingRuns();
    QString pendingReason();
    // How many journal lines were damaged or out of range and kept aside, and where.
    qint64 keptAsideRuns();
    QString keptAsidePath();
    // Many runs in one transaction, each filled in turn by fill(i, run) for i = 0..count-1, so a
    // large history is built without holding it in memory (importing, or for measurements).
    HistoryStatus recordAll(qint64 count, const std::function<void(qint64, RunRecord&)>& fill);

    // The reads below are of the user in the PC's class; the RunOwner forms name the class.
    // The user's latest `limit` runs of the choice that can be compared, oldest first, without key
    // counts: in a timed mode the runs that went their full time, in the unlimited mode every run.
    std::vector<RunRecord> latestRuns(const QString& user, const CourseChoice& choice, int limit);
    std::vector<RunRecord> latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit);
    // The key counts of the user's latest `runs` runs of any drill.
    KeyWindow latestKeys(const QString& user, int runs);
    KeyWindow latestKeys(const RunOwner& owner, int runs);
    // The user's latest `runs` runs, newest first, with their drill, course, input way, start, key counts and
    // times alone; false when reading failed.
    bool forEachLatestRunKeys(const QString& user, int runs, const RunVisitor& visit);
    qint64 runCount(const QString& user);
    qint64 runCount(const RunOwner& owner);
    // Every run of the user, oldest first, without key counts; false when reading failed.
    bool forEachRun(const QString& user, const std::function<void(const RunRecord&)>& visit);
    bool forEachRun(const RunOwner& owner, const std::function<void(const RunRecord&)>& visit);
    // The same with the runs' figures alone (see RunBackend::forEachRunFigures); visit returns false to
    // stop.
    bool forEachRunFigures(const QString& user, const RunVisitor& visit);
    bool forEachRunFigures(const QString& user, Drill drill, const RunVisitor& visit);
    // Every run of a class (of every class for an empty name) that started from `from` to `to`, both
    // days included (an invalid date leaves that side open), with key counts, in the order they
    // started; visit returns false to stop. False when reading failed.
    bool forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                         const RunVisitor& visit);

    // The levels (級) the user passed, in the order passed, each with its first run: those in the history
    // and those of runs still waiting in the pending journal, so that a level passed while the history
    // was out of reach counts at once.
    std::vector<LevelPass> levelPasses(const QString& user);
    // Those in the history alone, of any class's user (the class view's).
    std::vector<LevelPass> levelPasses(const RunOwner& owner);

    // The user's runs still waiting in the pending journal, in the order they ended.
    std::vector<RunRecord> waitingRuns(const QString& user);

    // The PC's class's assignments, closed ones included, oldest first. Those read are kept in the data
    // folder (kAssignmentsFile), and read from there when the history cannot be read; fromCache says
    // which. Never more than the history's own short limits: the server's backend tries it once.
    // cacheOnly: the copy alone, for a window that must not wait on a server.
    std::vector<Assignment> assignments(bool* fromCache = nullptr, bool cacheOnly = false);
    // Keeps the assignment (a new one when its uid is empty, given one here); false with problem()
    // when the history did not take it.
    bool saveAssignment(Assignment& assignment);
    static const QString kAssignmentsFile;

    // Removes every run of the user (as the settings file matches the name, in the PC's class). The
    // space is overwritten, so nothing of the erased runs stays in the file.
    HistoryErasure eraseUser(const QString& userName);
    // The teacher's erasure, from the class view, of a pupil's runs of a class (RunBackend::erasePupil).
    HistoryErasure erasePupil(const QString& className, const QString& userName);

    // The latest failure, in Japanese for the report window; empty when there was none.
    const QString& problem() const { return m_problem; }
    // The file a damaged or foreign history was renamed to, if one was.
    QString setAsidePath() const { return m_backend->setAsidePath(); }

    // The key under which a user's runs are kept: the settings file's folding of the name.
    static QByteArray userKey(const QString& userName) { return RunOwner::keyOf(userName); }
    RunOwner owner(const QString& userName) const;

private:
    bool figuresOf(const QString& user, std::optional<Drill> drill, const RunVisitor& visit);
    HistoryErasure erase(const RunOwner& erased, bool asTeacher);
    // Takes in what an operation came to: a problem is kept for the report and logged once; a write
    // that goes through ends the failure before it.
    bool took(const HistoryResult& result, bool wrote);
    void log(const QString& text);
    PendingJournal& journal();
    HistoryResult store(const RunRecord& run);
    HistoryStatus keepForLater(const RunRecord& run, const HistoryResult& failure);
    // One batch of the journal handed over: the uids handed over; empty when nothing was.
    QSet<QString> deliver();
    // A run outside RunLimits: kept aside, never stored.
    HistoryStatus keepAside(const RunRecord& run, const QString& why);

    const AppState& m_state;
    std::unique_ptr<RunBackend> m_backend;
    PendingJournal m_journal{QString()};
    PendingJournal::Cursor m_cursor;
    QString m_reserved; // the folder whose journal has its room
    QString m_failure;
    QString m_notice; // a damaged file set aside: said until the program ends
    QString m_problem;
    QString m_setAsideSeen;
    QSet<QString> m_logged;
};
