#pragma once

#include "history/Assignment.h"
#include "history/HistoryResult.h"
#include "history/RunRecord.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// Which runs a progress chart shows: one drill, course and time mode.
struct CourseChoice
{
    Drill drill = Drill::Position;
    int course = 0;
    int timeMode = 0;
};

// The key counts of a user's latest runs added up.
struct KeyWindow
{
    KeyTally keys;
    int runs = 0; // how many runs were added (fewer than asked for when the history is short)
    QDateTime first;
    QDateTime last;
};

// Whose runs: a user of a class. The name is matched as the settings file matches its sections
// (surrounding blanks dropped, A-Z folded to a-z, double-byte characters exact); the class exactly, the
// empty class being the PC without one. The same name in two classes is two users.
struct RunOwner
{
    QString className;
    QByteArray userKey;

    static RunOwner of(const QString& className, const QString& userName);
    // The key under which a user's runs are kept: the settings file's folding of the name.
    static QByteArray keyOf(const QString& userName);
};

// A level (級) a user passed, with the run that passed it (its figures and, for the Japanese drill, its
// kana). family is a Levels::Family.
struct LevelPass
{
    int family = 0;
    QString level;
    RunRecord run;
};

// What the class view reads beside a class's runs: how many runs of the days each pupil erased
// (the server keeps a tombstone of every erased run; the file keeps none), and whether the
// connection sees only its own pupil's runs (a pupil's role on the server).
struct ClassExtras
{
    struct Erased
    {
        QString className;
        QByteArray userKey;
        int runs = 0;
    };
    bool erasuresKnown = false;
    std::vector<Erased> erased;
    bool ownRunsOnly = false;
};

// A class's figures as the store sums them (see RunBackend::classSums): what the class view shows,
// read without reading every run. Comparable runs are those of the report's progress chart: in a
// timed mode the runs that went their full time, in the unlimited mode every run.
struct ClassSums
{
    struct Pupil
    {
        QString className;
        QByteArray userKey;
        QString name; // as the pupil's latest run spelt it
        qint64 runs = 0;
        qint64 seconds = 0; // each run's counted from 0 up, as are hits and misses
        qint64 hits = 0;
        qint64 misses = 0;
        QDateTime firstAt;
        QDateTime lastAt;
    };
    // One pupil's comparable runs of one choice.
    struct Choice
    {
        QString className;
        QByteArray userKey;
        CourseChoice choice;
        int runs = 0;
        int best = 0;
        std::vector<int> latestScores; // the latest runs' scores (as many as asked), oldest first
        QDateTime latestAt;
    };
    // The class's weekly median of one choice over its pupils' weekly mean scores.
    struct Week
    {
        CourseChoice choice;
        QDate monday;
        int pupils = 0;
        double median = 0;
    };
    std::vector<Pupil> pupils;
    std::vector<Choice> choices;
    std::vector<Week> weeks;
    KeyWindow keys; // each pupil's latest runs' key counts and times added up
    // The older and the newer half of each pupil's latest runs (of an odd number the run in the
    // middle in neither), added up.
    KeyWindow then;
    KeyWindow now;
};

// Sees one run after another; returns false to stop.
using RunVisitor = std::function<bool(const RunRecord&)>;

// How a reading waits on a server that has not answered within its deadline: asked now and then,
// on the thread that reads, while no answer comes; it may handle events (a window that keeps
// answering) and returns false to stop waiting.
class ServerWaiting
{
public:
    virtual ~ServerWaiting() = default;
    virtual bool keepWaiting(qint64 waitedMs) = 0;
    // The action that waited is over (whatever came of it).
    virtual void waitOver() {}
};

// Where the practice history is kept: an SQLite file in the data folder, or a database server.
// HistoryStore is the one user of a backend; it gives each run its uid, keeps the runs that a backend
// could not take in the pending journal and hands them over again later, in order. A backend only
// stores and reads, and says in the result why it could not. Each call opens or reconnects as needed.
class RunBackend
{
public:
    virtual ~RunBackend() = default;

    // Where the runs are kept, for messages: the file, or the server and database; empty while there
    // is nowhere to keep them yet (no data folder).
    virtual QString location() const = 0;

    // Keeps count runs, runAt(0) .. runAt(count - 1), in that order, all of them or none. A run whose uid
    // is stored already is skipped, so a run handed over twice is kept once; added says how many were
    // new. runAt's reference need only last until the next call.
    virtual HistoryResult store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                                qint64& added) = 0;

    // The owner's latest `limit` runs of the choice that can be compared, oldest first, without key
    // counts: in a timed mode the runs that went their full time, in the unlimited mode every run.
    virtual HistoryResult latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                                     std::vector<RunRecord>& runs) = 0;
    // The key counts of the owner's latest `runs` runs of any drill.
    virtual HistoryResult latestKeys(const RunOwner& owner, int runs, KeyWindow& window) = 0;
    // The owner's latest `runs` runs, newest first, each with its drill, course, input way, start and key
    // counts and times alone. A backend that cannot read them says so (the program's own two can).
    virtual HistoryResult forEachLatestRunKeys(const RunOwner& /*owner*/, int /*runs*/,
                                               const RunVisitor& /*visit*/)
    {
        return HistoryResult::failed(HistoryFault::Other,
                                     QStringLiteral("この履歴からはキーの記録を読めません"));
    }
    virtual HistoryResult runCount(const RunOwner& owner, qint64& count) = 0;
    // Every run of the owner, oldest first, without key counts.
    virtual HistoryResult forEachRun(const RunOwner& owner, const RunVisitor& visit) = 0;
    // The same runs, of one drill or of all, with their figures alone (id, drill, course, mode, ending,
    // time, seconds, hits, misses, score; no uid, names, list or key counts): a long history's CSV reads
    // no more than it writes. Only the date and time of startedAt are meant: it may be the clock reading
    // held as UTC (StoredTime::parseReading).
    virtual HistoryResult forEachRunFigures(const RunOwner& owner, std::optional<Drill> drill,
                                            const RunVisitor& visit)
    {
        return forEachRun(owner,
                          [&](const RunRecord& run) { return (drill && run.drill != *drill) || visit(run); });
    }
    // Every run of a class (every run of all classes for an empty class name) that started on a day
    // from `from` to `to`, both included (an invalid date leaves that side open), with key counts, in
    // the order they started.
    virtual HistoryResult forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                          const RunVisitor& visit) = 0;

    // The extras of the runs forEachClassRun reads with the same arguments. A store that keeps no
    // tombstones and lets everyone read everything knows none.
    virtual HistoryResult classExtras(const QString& className, const QDate& from, const QDate& to,
                                      ClassExtras& extras)
    {
        (void)className;
        (void)from;
        (void)to;
        extras = ClassExtras{};
        return HistoryResult::written();
    }

    // The figures of the runs forEachClassRun reads with the same arguments, summed by the store:
    // each choice's latestScores runs latest scores, and the key counts of each pupil's latest
    // keyRuns runs. A store that keeps no sums answers NotKept, and the runs are read instead.
    virtual HistoryResult classSums(const QString& className, const QDate& from, const QDate& to,
                                    int latestScores, int keyRuns, ClassSums& sums)
    {
        (void)className;
        (void)from;
        (void)to;
        (void)latestScores;
        (void)keyRuns;
        sums = ClassSums{};
        return HistoryResult::notKept();
    }

    // Removes every run of the owner, in steps short enough that other copies recording meanwhile
    // are not held out; nothing of the erased runs may stay readable in the store.
    virtual HistoryErasure eraseUser(const RunOwner& owner) = 0;
    // The teacher's erasure of a pupil's runs from the class view: on a server whoever recorded
    // them, where a pupil's own erasure takes only what its login recorded. The same as eraseUser
    // where every copy of the program may erase everything (the file).
    virtual HistoryErasure erasePupil(const RunOwner& owner) { return eraseUser(owner); }

    // The levels the owner passed, each with the first run that passed it, in the order passed. A
    // store keeps a run's level (RunRecord::level) with the run, once per user and level.
    virtual HistoryResult levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes)
    {
        (void)owner;
        passes.clear();
        return HistoryResult::written();
    }

    // The levels passed in a class (in every class for an empty name) by runs that started on `to` or
    // before (an invalid date: any day), each with its run, whose class and name say whose it is, in
    // the order passed: the class view's column of levels.
    virtual HistoryResult classLevelPasses(const QString& className, const QDate& to,
                                           std::vector<LevelPass>& passes)
    {
        (void)className;
        (void)to;
        passes.clear();
        return HistoryResult::written();
    }

    // The assignments of a class, closed ones included, oldest first. A store without them has none.
    virtual HistoryResult assignments(const QString& className, std::vector<Assignment>& found)
    {
        (void)className;
        found.clear();
        return HistoryResult::written();
    }
    // Keeps the assignment, replacing the one of the same uid.
    virtual HistoryResult saveAssignment(const Assignment& assignment)
    {
        (void)assignment;
        return HistoryResult::failed(HistoryFault::Other, QStringLiteral("この履歴には課題を記録できません"));
    }

    // The file a damaged or foreign history was renamed to, if one was.
    virtual QString setAsidePath() const { return {}; }

    // A backend that answers from far away (a server) asks waiting, from now on and until it is set
    // again, whether a reading or an erasure past its deadline should wait on; nullptr: never. A
    // local one waits for no network and ignores it.
    virtual void setWaiting(ServerWaiting* waiting) { (void)waiting; }
    // Makes a call under way on another thread give up soon with a failure (a hung server); safe to
    // call from any thread. A backend that cannot hang ignores it.
    virtual void interrupt() {}
};
