#pragma once

#include "history/PostgresAddress.h"
#include "history/PostgresConnection.h"
#include "history/RunBackend.h"

#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <mutex>

struct AppState;

// The practice history in a PostgreSQL database that the PCs of a class share (postgres-schema.sql).
// Each call connects when there is no connection, so a server that was away is used again as soon as
// it is back. A run is stored once by its uid whichever PC delivers it and however often.
//
// Nothing waits long: connecting and every statement have short time limits (PostgresConnection),
// and for a few seconds after the server could not be reached the reads fail at once, so that a
// report window does not wait once per figure.
class PostgresRunBackend final : public RunBackend
{
public:
    static constexpr int kQuietAfterFailureMs = 5000;

    // The password, when the program asked for one, is state.HistoryServerPassword, read at each
    // connection.
    PostgresRunBackend(const AppState& state, const PostgresAddress& address);
    // password: read at each connection, on the thread that uses this backend.
    PostgresRunBackend(std::function<QString()> password, const PostgresAddress& address);
    ~PostgresRunBackend() override;
    PostgresRunBackend(const PostgresRunBackend&) = delete;
    PostgresRunBackend& operator=(const PostgresRunBackend&) = delete;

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
    HistoryResult classExtras(const QString& className, const QDate& from, const QDate& to,
                              ClassExtras& extras) override;
    HistoryResult classSums(const QString& className, const QDate& from, const QDate& to, int latestScores,
                            int keyRuns, ClassSums& sums) override;
    // Through the server's erasing functions, which leave a tombstone of each run so that it never
    // comes back. A class role shared by several pupils erases nothing and is told so.
    HistoryErasure eraseUser(const RunOwner& owner) override;
    HistoryErasure erasePupil(const RunOwner& owner) override;
    // Shuts the connection's socket, so that a statement waiting on a hung server fails at once.
    void interrupt() override;

    // The backend the program uses: one on a worker thread of its own (DeadlineBackend), with the
    // password of state handed over at every call, so that no window waits on the server.
    static std::unique_ptr<RunBackend> offThread(const AppState& state, const PostgresAddress& address,
                                                 int deadlineMs = 1500);

    // What the last connection attempt came to, for the options window.
    const PostgresCheck& lastCheck() const { return m_lastCheck; }

private:
    // forWrite: a run's end tries the server even right after a failure.
    HistoryResult open(bool forWrite);
    HistoryResult failure(const QSqlError& error);
    // Done (no error) or failure(error).
    HistoryResult answer(const QSqlError& error);
    HistoryResult failure(const PostgresCheck& check);
    HistoryErasure erase(const QString& function, const RunOwner& owner);
    void dropConnection();

    std::function<QString()> m_password;
    PostgresAddress m_address;
    std::unique_ptr<PostgresConnection> m_connection;
    QString m_connectedWith; // the password the connection was made with
    PostgresCheck m_lastCheck;
    QElapsedTimer m_sinceFailure;
    bool m_broken = false;
    std::mutex m_socketMutex; // the socket is shut from another thread
    int m_socket = -1;
};
