#pragma once

#include "history/RunBackend.h"
#include "history/SqliteSchema.h"

#include <optional>

struct AppState;
class QSqlError;

// The practice history in an SQLite file "kibarin-history.sqlite3" in the data folder beside
// kibarin.ini, opened when it is first needed (the data folder is known only after the start-up). The
// file is in write-ahead-log mode and each write is one transaction, so a crash keeps every run that
// was kept before it.
//
// Copies of the program sharing the data folder share the file. The schema is made and checked in
// one write transaction, so two copies starting a history agree on one file. A file that is not this
// program's history (damaged, or another program's database) is renamed aside, never deleted, and
// a new history is started: only the very file this connection found damaged (the same device and
// inode, checked under the history's lock), and every copy opens the path again once the file it
// has open is no longer there. A history written by a newer version is left alone and not written.
// A read-only file or folder (by its permission bits, for the superuser too, as kibarin.ini) is
// read, not written. Another copy's write is waited for kBusyMs at most.
class SqliteRunBackend final : public RunBackend
{
public:
    static constexpr int kSchemaVersion = SqliteSchema::kVersion;
    static constexpr int32_t kApplicationId = 0x4B42524E;
    static constexpr int kBusyMs = 750;
    // An erase waits this long for a reader of another copy before it says that copy still reads.
    static constexpr int kEraseCheckpointMs = 250;
    // An erase removes this many runs per transaction, so a copy recording meanwhile waits for
    // one step (tens of milliseconds), not for the whole erase.
    static constexpr int kEraseStep = 4000;
    static constexpr int kEraseBusyTries = 4;
    // Less room than this left on the disk: a failure to open or write is named a full disk.
    static constexpr quint64 kFullDiskBytes = 128 * 1024;
    static const QString kFileName;
    // Beside the file: which file its log was written for.
    static const QString kLogStampSuffix;

    explicit SqliteRunBackend(const AppState& state);
    ~SqliteRunBackend() override;
    SqliteRunBackend(const SqliteRunBackend&) = delete;
    SqliteRunBackend& operator=(const SqliteRunBackend&) = delete;

    QString location() const override;
    HistoryResult store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                        qint64& added) override;
    HistoryResult levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes) override;
    HistoryResult classLevelPasses(const QString& className, const QDate& to,
                                   std::vector<LevelPass>& passes) override;
    HistoryResult assignments(const QString& className, std::vector<Assignment>& found) override;
    HistoryResult saveAssignment(const Assignment& assignment) override;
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
    HistoryResult classSums(const QString& className, const QDate& from, const QDate& to, int latestScores,
                            int keyRuns, ClassSums& sums) override;
    HistoryErasure eraseUser(const RunOwner& owner) override;
    QString setAsidePath() const override { return m_setAside; }

private:
    struct FileId
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileId&) const = default;
    };
    static std::optional<FileId> idOf(const QString& path);

    // Writes the log back into the file and empties it; false when another copy still reads an
    // older state, which keeps pages of it in the log.
    bool checkpoint(int waitMs);
    HistoryResult open();
    HistoryResult pairedLog(const QString& file);
    void stampLog();
    void shareSideFiles() const;
    HistoryResult openFile();
    HistoryResult namingAFullDisk(HistoryResult result) const;
    void close();
    HistoryResult prepareSchema(bool toWrite);
    HistoryResult setAsideAndStartAgain();
    HistoryResult insertLevelPass(const RunOwner& owner, const RunRecord& run);
    HistoryResult insert(qint64 count, const std::function<const RunRecord&(qint64)>& runAt, qint64& added);
    // Runs one write in a transaction; a damaged file is set aside and the write tried once more.
    HistoryResult write(const std::function<HistoryResult()>& statements);
    HistoryResult writeOnce(const std::function<HistoryResult()>& statements);
    HistoryResult readFailure(const QSqlError& error) const;
    // Read (no error) or readFailure(error).
    HistoryResult readAnswer(const QSqlError& error) const;

    const AppState& m_state;
    QString m_connection;
    QString m_openPath;
    FileId m_openId;
    bool m_open = false;
    bool m_readOnly = false;
    bool m_secureDelete = false;
    bool m_settingAside = false;
    QString m_setAside;
    QString m_foreignLog;
    bool m_vanished = false;
};
