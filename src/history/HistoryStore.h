#pragma once

#include "history/RunRecord.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct AppState;

enum class HistoryStatus
{
    Written,
    NotKept, // no data folder yet (nothing is written anywhere)
    Failed,  // the file could not be opened or written; problem() says why
};

// What erasing a user's history did: Written when the runs are gone from the file.
struct HistoryErasure
{
    HistoryStatus status = HistoryStatus::Failed;
    qint64 erasedRuns = 0;
};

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

// The practice history: every run that ended, in an SQLite file "kibarin-history.sqlite3" in the
// data folder beside kibarin.ini, opened when it is first needed (the data folder is known only
// after the start-up). The file is in write-ahead-log mode and each run is one transaction, so a
// crash keeps every run that was kept before it.
//
// Users are matched as the settings file matches its sections (surrounding blanks dropped, A-Z
// folded to a-z, double-byte characters exact), so a run belongs to whoever signs in under any
// spelling of the name that finds the same records. Re-registering a user resets the records in
// kibarin.ini but keeps the history; only eraseUser removes it.
//
// The history stays out of the way of practice: a failure is returned, noted once in the log and
// kept in problem() for the report window, never shown in a box. A file that is not this
// program's history (damaged, or another program's database) is renamed aside, never deleted, and
// a new history is started. A history written by a newer version is left alone and not written.
class HistoryStore
{
public:
    static constexpr int kSchemaVersion = 1;
    static constexpr int32_t kApplicationId = 0x4B42524E;
    static const QString kFileName;

    explicit HistoryStore(const AppState& state);
    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // The file for the state's data folder; empty while there is none.
    QString path() const;

    HistoryStatus record(const RunRecord& run);
    // Many runs in one transaction, each filled in turn by fill(i, run) for i = 0..count-1, so a
    // large history is built without holding it in memory (importing, or for measurements).
    HistoryStatus recordAll(qint64 count, const std::function<void(qint64, RunRecord&)>& fill);

    // The user's latest `limit` runs of the choice that can be compared, oldest first, without key
    // counts: in a timed mode the runs that went their full time, in the unlimited mode every run.
    std::vector<RunRecord> latestRuns(const QString& user, const CourseChoice& choice, int limit);
    // The key counts of the user's latest `runs` runs of either drill.
    KeyWindow latestKeys(const QString& user, int runs);
    qint64 runCount(const QString& user);
    // Every run of the user, oldest first, without key counts; false when reading failed.
    bool forEachRun(const QString& user, const std::function<void(const RunRecord&)>& visit);

    // Removes every run of the user (as the settings file matches the name). The space is
    // overwritten, so nothing of the erased runs stays in the file.
    HistoryErasure eraseUser(const QString& userName);

    // The first failure, in Japanese for the report window; empty when there was none.
    const QString& problem() const { return m_problem; }
    // The file a damaged or foreign history was renamed to, if one was.
    const QString& setAsidePath() const { return m_setAside; }

    // The key under which a user's runs are kept: the settings file's folding of the name.
    static QByteArray userKey(const QString& userName);

private:
    enum class OpenResult
    {
        Open,
        NoFolder,
        Failed,
    };
    OpenResult open();
    void close();
    bool prepareSchema();
    bool setAsideAndStartAgain();
    bool insert(qint64 count, const std::function<const RunRecord&(qint64)>& runAt);
    // Runs one write in a transaction; a damaged file is set aside and the write tried once more.
    HistoryStatus write(const std::function<bool()>& statements);
    void note(const QString& problem);

    const AppState& m_state;
    QString m_connection;
    QString m_openPath;
    bool m_open = false;
    bool m_lastErrorDamaged = false;
    bool m_settingAside = false;
    QString m_problem;
    QString m_setAside;
};
