#pragma once

#include "history/RunBackend.h"

struct AppState;
class QSqlError;

// The practice history in an SQLite file "kibarin-history.sqlite3" in the data folder beside
// kibarin.ini, opened when it is first needed (the data folder is known only after the start-up). The
// file is in write-ahead-log mode and each write is one transaction, so a crash keeps every run that
// was kept before it.
//
// A file that is not this program's history (damaged, or another program's database) is renamed
// aside, never deleted, and a new history is started. A history written by a newer version is left
// alone and not written.
class SqliteRunBackend final : public RunBackend
{
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr int32_t kApplicationId = 0x4B42524E;
    static const QString kFileName;

    explicit SqliteRunBackend(const AppState& state);
    ~SqliteRunBackend() override;
    SqliteRunBackend(const SqliteRunBackend&) = delete;
    SqliteRunBackend& operator=(const SqliteRunBackend&) = delete;

    QString location() const override;
    HistoryResult store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                        qint64& added) override;
    HistoryResult latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                             std::vector<RunRecord>& runs) override;
    HistoryResult latestKeys(const RunOwner& owner, int runs, KeyWindow& window) override;
    HistoryResult runCount(const RunOwner& owner, qint64& count) override;
    HistoryResult forEachRun(const RunOwner& owner, const RunVisitor& visit) override;
    HistoryResult forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                  const RunVisitor& visit) override;
    HistoryErasure eraseUser(const RunOwner& owner) override;
    QString setAsidePath() const override { return m_setAside; }

private:
    // Writes the log back into the file and empties it.
    void checkpoint();
    HistoryResult open();
    void close();
    HistoryResult prepareSchema();
    HistoryResult setAsideAndStartAgain();
    HistoryResult insert(qint64 count, const std::function<const RunRecord&(qint64)>& runAt, qint64& added);
    // Runs one write in a transaction; a damaged file is set aside and the write tried once more.
    HistoryResult write(const std::function<HistoryResult()>& statements);
    HistoryResult readFailure(const QSqlError& error) const;

    const AppState& m_state;
    QString m_connection;
    QString m_openPath;
    bool m_open = false;
    bool m_settingAside = false;
    QString m_setAside;
};
