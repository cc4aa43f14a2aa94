/*
 * Stores runs on a PostgreSQL server and reads them back, along with assignments, level passes and
 * class sums. A database operation first calls open(), which reuses, replaces or declines a
 * connection, then runs its SQL and turns errors into a HistoryResult through failure(). A failure
 * leaves state for the next call: m_broken has the connection replaced, while m_lastCheck and
 * m_sinceFailure let reads fail at once for a quiet time that writes ignore. m_socket has a mutex
 * of its own, because interrupt() may cut a statement short from another thread.
 */
#include "history/PostgresRunBackend.h"

#include "app/AppState.h"
#include "history/ClassSumsQueries.h"
#include "history/DeadlineBackend.h"
#include "history/RunQueries.h"
#include "history/StoredTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>

#include <sys/socket.h>

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// The server's own SQLSTATE for a class role shared by several pupils asking to erase.
const QString kSharedRoleCannotErase = QStringLiteral("KB001");
// SQLSTATE of a row the row-level security refused (insufficient_privilege, as any refusal of
// rights) and of a broken CHECK constraint.
const QString kNotThisLoginsRun = QStringLiteral("42501");
const QString kImpossibleFigures = QStringLiteral("23514");

// Both password failures count as Unreachable, so the fault alone does not tell them from a silent
// server; the message does. A kind added to PostgresFailure without a case here ends as Other.
HistoryFault faultOf(PostgresFailure failure)
{
    switch (failure) {
    case PostgresFailure::None:
        return HistoryFault::None;
    case PostgresFailure::NewerSchema:
        return HistoryFault::Newer;
    case PostgresFailure::Unreachable:
    case PostgresFailure::PasswordNeeded:
    case PostgresFailure::PasswordWrong:
        return HistoryFault::Unreachable;
    case PostgresFailure::NoRights:
        return HistoryFault::Denied;
    case PostgresFailure::DriverMissing:
    case PostgresFailure::Other:
        break;
    }
    return HistoryFault::Other;
}

// An empty text is bound as text, not as NULL.
QVariant text(const QString& value)
{
    // Qt binds a null QString as NULL, and in SQL class_name = NULL matches no row. With '' on
    // both the storing and the reading side, a run without a class is found again.
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

} // namespace

PostgresRunBackend::PostgresRunBackend(const AppState& state, const PostgresAddress& address)
    : PostgresRunBackend([&state] { return state.HistoryServerPassword; }, address)
{}

PostgresRunBackend::PostgresRunBackend(std::function<QString()> password, const PostgresAddress& address)
    : m_password(std::move(password)), m_address(address)
{}

PostgresRunBackend::~PostgresRunBackend()
{
    dropConnection();
}

// The inner backend does not touch AppState: it reads a copy of the password in a shared holder
// under a mutex, which the refresh function replaces. state is still captured by reference for
// that refresh, so it has to outlive the returned backend.
std::unique_ptr<RunBackend> PostgresRunBackend::offThread(const AppState& state,
                                                          const PostgresAddress& address, int deadlineMs)
{
    struct Password
    {
        std::mutex mutex;
        QString text;
    };
    auto password = std::make_shared<Password>();
    password->text = state.HistoryServerPassword;
    auto backend = std::make_unique<DeadlineBackend>(
        QStringLiteral("PostgreSQL %1").arg(address.shortText()),
        [password, address] {
            return std::make_unique<PostgresRunBackend>(
                [password] {
                    std::lock_guard lock(password->mutex);
                    return password->text;
                },
                address);
        },
        deadlineMs);
    backend->setRefresh([password, &state] {
        std::lock_guard lock(password->mutex);
        password->text = state.HistoryServerPassword;
    });
    return backend;
}

// The socket is forgotten before the connection is closed. The other way round, interrupt() could
// shut down a descriptor number that the system had already given to something else.
void PostgresRunBackend::dropConnection()
{
    {
        std::lock_guard lock(m_socketMutex);
        m_socket = -1;
    }
    m_connection.reset();
}

// shutdown() ends the traffic and wakes a thread blocked on the socket, but leaves the descriptor
// to libpq, which still has to close it. Holding the mutex through the call keeps dropConnection()
// from closing it in between. While a connection is still being made m_socket is -1, and nothing
// happens.
void PostgresRunBackend::interrupt()
{
    std::lock_guard lock(m_socketMutex);
    if (m_socket >= 0)
        ::shutdown(m_socket, SHUT_RDWR);
}

QString PostgresRunBackend::location() const
{
    return QStringLiteral("PostgreSQL %1").arg(m_address.shortText());
}

// Remembers the check for open(), which repeats it to reads during the quiet time. Failing to
// reach or log in to the server starts that time; refused rights or a rejected run leave the timer
// as it is.
HistoryResult PostgresRunBackend::failure(const PostgresCheck& check)
{
    m_lastCheck = check;
    if (check.failure == PostgresFailure::Unreachable || check.failure == PostgresFailure::PasswordNeeded ||
        check.failure == PostgresFailure::PasswordWrong)
        m_sinceFailure.start();
    return HistoryResult::failed(faultOf(check.failure), check.message);
}

HistoryResult PostgresRunBackend::answer(const QSqlError& error)
{
    return error.type() == QSqlError::NoError ? HistoryResult::written() : failure(error);
}

// Needs m_connection, so it is for errors after a successful open(). classify() judges by wording
// first: a timed-out statement ("canceling statement due to statement timeout") matches none of
// its wordings, comes back as Other and gets the message that recording or reading failed.
HistoryResult PostgresRunBackend::failure(const QSqlError& error)
{
    const QString cause = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    PostgresCheck check = PostgresConnection::classify(cause, m_address);
    // A connection that broke (the server stopped or the network went) is made anew next time,
    // once the queries of this call are gone.
    if (check.failure == PostgresFailure::Unreachable || !m_connection->database().isOpen())
        m_broken = true;
    // The server decides each login's class and names, and refuses impossible figures.
    const QString detail = QStringLiteral("\n詳細: ") + cause.simplified();
    // The code 42501 also stands for a missing right on a table; only the row-level security
    // wording shows that the run's class or name is the cause, so both are tested.
    if (error.nativeErrorCode() == kNotThisLoginsRun && cause.contains(QLatin1String("row-level security"))) {
        check.failure = PostgresFailure::NoRights;
        check.message =
            QStringLiteral("履歴のサーバー %1 は、ユーザー %2 からのこの記録を受け付けません。"
                           "サーバーでこのユーザーに決められたクラスと名前の記録だけを受け付けます。"
                           "「環境設定」のクラスを確かめてください")
                .arg(m_address.shortText(),
                     m_address.user.isEmpty() ? QStringLiteral("既定") : m_address.user) +
            detail;
    } else if (error.nativeErrorCode() == kImpossibleFigures) {
        check.failure = PostgresFailure::Other;
        check.message = QStringLiteral("履歴のサーバー %1 は、ありえない値の記録を受け付けません")
                            .arg(m_address.shortText()) +
                        detail;
    } else if (check.failure == PostgresFailure::Other) {
        check.message =
            QStringLiteral("履歴のサーバー %1 で記録または読み出しができません").arg(m_address.shortText()) +
            detail;
    }
    return failure(check);
}

// Decides in this order: a broken connection is dropped, an open one with the same password is
// reused, a read within the quiet time gets the last failure again, and otherwise a connection is
// made. So just after the network breaks, a read returns at once while a store still tries the
// server.
HistoryResult PostgresRunBackend::open(bool forWrite)
{
    if (m_broken) {
        dropConnection();
        m_broken = false;
    }
    const QString password = m_password();
    if (m_connection && m_connection->isOpen() && m_connectedWith == password)
        return HistoryResult::written();
    // A new password is tried at once, not only after the quiet time.
    if (!forWrite && password == m_connectedWith && m_sinceFailure.isValid() &&
        !m_sinceFailure.hasExpired(kQuietAfterFailureMs))
        return HistoryResult::failed(faultOf(m_lastCheck.failure), m_lastCheck.message);
    dropConnection();
    m_connection = std::make_unique<PostgresConnection>(m_address, password);
    // Kept before the outcome is known: a password that failed is remembered too, so reads with it
    // wait out the quiet time, while a changed one is tried.
    m_connectedWith = password;
    const PostgresCheck check = m_connection->open();
    if (!check.reachable())
        return failure(check);
    {
        std::lock_guard lock(m_socketMutex);
        m_socket = m_connection->socket();
    }
    m_lastCheck = check;
    m_sinceFailure.invalidate();
    return HistoryResult::written();
}

// Stores all runs in one transaction: if one fails, none is kept and added stays 0, so the same
// runs can be handed in again. A uid the server already has is skipped without an error, which
// also covers a commit whose answer was lost; added counts the new rows, so it may be less than
// count on success.
HistoryResult PostgresRunBackend::store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                                        qint64& added)
{
    added = 0;
    HistoryResult opened = open(true);
    if (!opened.ok())
        return opened;
    QSqlDatabase db = m_connection->database();
    if (!db.transaction())
        return failure(db.lastError());
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral(
            "INSERT INTO runs (run_uid, class_name, user_key, user_name, drill, course, list_name, "
            "input_way, "
            "time_mode, ending, started_at, seconds, hits, misses, score, key_counts, kana, key_times) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (run_uid) DO "
            "NOTHING"))) {
        const QSqlError error = query.lastError();
        db.rollback();
        return failure(error);
    }
    QString lastUser;
    QString lastClass;
    RunOwner owner;
    qint64 stored = 0;
    for (qint64 i = 0; i < count; ++i) {
        const RunRecord& run = runAt(i);
        // RunOwner::of() is called again only when the user or class changes. The test i == 0 is
        // needed for a first run with empty names: they equal the empty lastUser and lastClass,
        // and owner would stay unset.
        if (i == 0 || run.user != lastUser || run.className != lastClass) {
            lastUser = run.user;
            lastClass = run.className;
            owner = RunOwner::of(lastClass, lastUser);
        }
        // The history gives every run its uid; one made here still keeps the run once.
        query.bindValue(0, run.uid.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) : run.uid);
        query.bindValue(1, text(owner.className));
        query.bindValue(2, owner.userKey);
        query.bindValue(3, text(run.user));
        query.bindValue(4, int(run.drill));
        query.bindValue(5, run.course);
        query.bindValue(6, text(run.listName));
        query.bindValue(7, run.inputWay);
        query.bindValue(8, run.timeMode);
        query.bindValue(9, static_cast<int>(run.ending));
        // A run without a valid time gets '', which sorts before every time text and so falls
        // outside a range that starts at a day.
        query.bindValue(10,
                        run.startedAt.isValid() ? run.startedAt.toString(kDateFormat) : QStringLiteral(""));
        query.bindValue(11, run.seconds);
        query.bindValue(12, run.hits);
        query.bindValue(13, run.misses);
        query.bindValue(14, run.score);
        query.bindValue(15, KeyCounts::encode(run.keys));
        query.bindValue(16, run.kana);
        query.bindValue(17, run.keysTimed ? QVariant(KeyTimes::encode(run.keys))
                                          : QVariant(QMetaType(QMetaType::QByteArray)));
        if (!query.exec()) {
            const QSqlError error = query.lastError();
            db.rollback();
            return failure(error);
        }
        // No row affected means the uid was there already. Its level pass is not tried again
        // either, since run and pass are stored in one transaction.
        const bool added = query.numRowsAffected() > 0;
        stored += added ? 1 : 0;
        if (added && !run.level.isEmpty()) {
            QSqlQuery pass(db);
            pass.prepare(
                QStringLiteral("INSERT INTO level_passes (class_name, user_key, family, level, run_uid) "
                               "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
            pass.addBindValue(text(owner.className));
            pass.addBindValue(owner.userKey);
            pass.addBindValue(levelFamilyOf(run.drill, run.inputWay));
            pass.addBindValue(text(run.level));
            // Taken from the bound value and not from run.uid, which may be empty: the pass must
            // carry the uid made for the row just stored.
            pass.addBindValue(query.boundValue(0));
            if (!pass.exec()) {
                const QSqlError error = pass.lastError();
                db.rollback();
                return failure(error);
            }
        }
    }
    if (!db.commit()) {
        // Copied first, since the rollback may replace the database's last error.
        const QSqlError error = db.lastError();
        db.rollback();
        return failure(error);
    }
    added = stored;
    return HistoryResult::written();
}

// The readers that hand over to RunQueries share this shape: an output is emptied before open(),
// so a failure to connect leaves nothing old in it, then RunQueries runs the statement and
// answer() maps its error, where no error means success.
HistoryResult PostgresRunBackend::assignments(const QString& className, std::vector<Assignment>& found)
{
    found.clear();
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::readAssignments(query, className, found));
}

HistoryResult PostgresRunBackend::saveAssignment(const Assignment& assignment)
{
    HistoryResult opened = open(true);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    query.prepare(RunQueries::kSaveAssignment);
    RunQueries::bindAssignment(query, assignment);
    if (!query.exec())
        return failure(query.lastError());
    // An update the rights or another class's uid kept out changes no row: it was not kept.
    if (query.numRowsAffected() < 1)
        return HistoryResult::failed(HistoryFault::Other,
                                     QStringLiteral("課題を記録できません（権限がありません）"));
    return HistoryResult::written();
}

HistoryResult PostgresRunBackend::levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes)
{
    passes.clear();
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::readLevelPasses(query, owner, passes));
}

HistoryResult PostgresRunBackend::classLevelPasses(const QString& className, const QDate& to,
                                                   std::vector<LevelPass>& passes)
{
    passes.clear();
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::readClassLevelPasses(query, className, to, passes));
}

HistoryResult PostgresRunBackend::latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                                             std::vector<RunRecord>& runs)
{
    runs.clear();
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::readLatestRuns(query, owner, choice, limit, runs));
}

HistoryResult PostgresRunBackend::latestKeys(const RunOwner& owner, int runs, KeyWindow& window)
{
    window = KeyWindow{};
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::readLatestKeys(query, owner, runs, window));
}

HistoryResult PostgresRunBackend::forEachLatestRunKeys(const RunOwner& owner, int runs,
                                                       const RunVisitor& visit)
{
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::visitLatestRunKeys(query, owner, runs, visit));
}

HistoryResult PostgresRunBackend::runCount(const RunOwner& owner, qint64& count)
{
    count = 0;
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    // The index on (class, user) answers it; a counter row would be one more row that every PC
    // of the class updates.
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("SELECT count(*) FROM runs WHERE class_name = ? AND user_key = ?"));
    // Both values take the form store() bound, a null class becoming '', so that they match the
    // stored rows.
    query.addBindValue(text(owner.className));
    query.addBindValue(owner.userKey);
    // count(*) gives a row even when nothing matches, so a missing row is a failure, while an
    // owner without runs gets 0.
    if (!query.exec() || !query.next())
        return failure(query.lastError());
    count = query.value(0).toLongLong();
    return HistoryResult::written();
}

HistoryResult PostgresRunBackend::forEachRun(const RunOwner& owner, const RunVisitor& visit)
{
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    return answer(RunQueries::visitUserRuns(query, owner, visit));
}

HistoryResult PostgresRunBackend::forEachRunFigures(const RunOwner& owner, std::optional<Drill> drill,
                                                    const RunVisitor& visit)
{
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    // As from the file: the texts the CSV does not show stay on the server.
    const QString select = QStringLiteral("SELECT ") + RunQueries::kFigureColumns +
                           QStringLiteral(" FROM runs WHERE class_name = ? AND user_key = ? ") +
                           (drill ? QStringLiteral("AND drill = ? ") : QString()) +
                           QStringLiteral("ORDER BY id");
    // The third placeholder exists only when drill is set, so drill is passed on beside the text
    // and the two must agree. Rows come in the order of id, not of the time a run started.
    return answer(RunQueries::visitRunFigures(query, select, owner, drill, visit));
}

HistoryResult PostgresRunBackend::forEachClassRun(const QString& className, const QDate& from,
                                                  const QDate& to, const RunVisitor& visit)
{
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlQuery query(m_connection->database());
    // The server compares the time texts in the "C" order, so a day range is a range of texts.
    return answer(RunQueries::visitClassRuns(query, className, from, to, visit));
}

// Fills ownRunsOnly first, then the counts of erased runs where they can be read. Without the
// table, or the right to read it, the call still succeeds and leaves erasuresKnown at its default,
// so a caller can tell "not known" from "none erased".
HistoryResult PostgresRunBackend::classExtras(const QString& className, const QDate& from, const QDate& to,
                                              ClassExtras& extras)
{
    extras = ClassExtras{};
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    // Roles are looked up in pg_roles instead of being named to pg_has_role(), which raises an
    // error for a role that does not exist; without these roles the answer is simply false.
    // to_regclass() likewise gives NULL for a missing table.
    QSqlQuery query(m_connection->database());
    // A pupil's role (and not the teachers') sees its own runs alone, by the server's row check.
    if (!query.exec(QStringLiteral(
            "SELECT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kibarin_pupils' "
            "AND pg_has_role(current_user, oid, 'USAGE')) AND NOT EXISTS (SELECT FROM pg_roles "
            "WHERE rolname = 'kibarin_teachers' AND pg_has_role(current_user, oid, 'USAGE')), "
            "to_regclass('run_tombstones') IS NOT NULL")) ||
        !query.next())
        return failure(query.lastError());
    extras.ownRunsOnly = query.value(0).toBool();
    if (!query.value(1).toBool())
        return HistoryResult::written();
    // The erased runs of the days, by the day each had started on, as the runs are chosen.
    const RunQueries::DayRange days = RunQueries::dayRange(from, to);
    QSqlQuery erased(m_connection->database());
    erased.setForwardOnly(true);
    // The range takes in its first text and leaves out its past one, so a run at exactly past
    // belongs to the next range and is not counted twice. An empty className leaves out the class
    // condition and with it the first placeholder, which is why its value is bound conditionally
    // below.
    erased.prepare(QStringLiteral("SELECT class_name, user_key, count(*) FROM run_tombstones WHERE ") +
                   (className.isEmpty() ? QString() : QStringLiteral("class_name = ? AND ")) +
                   QStringLiteral("started_at >= ? AND started_at < ? GROUP BY class_name, user_key"));
    if (!className.isEmpty())
        erased.addBindValue(className);
    erased.addBindValue(days.first);
    erased.addBindValue(days.past);
    if (!erased.exec()) {
        // A role that may not read the tombstones sees no count; its runs are read all the same.
        if (erased.lastError().nativeErrorCode() == QStringLiteral("42501"))
            return HistoryResult::written();
        return failure(erased.lastError());
    }
    while (erased.next())
        extras.erased.push_back(
            {erased.value(0).toString(), erased.value(1).toByteArray(), int(erased.value(2).toLongLong())});
    extras.erasuresKnown = true;
    return HistoryResult::written();
}

HistoryResult PostgresRunBackend::classSums(const QString& className, const QDate& from, const QDate& to,
                                            int latestScores, int keyRuns, ClassSums& sums)
{
    sums = ClassSums{};
    HistoryResult opened = open(false);
    if (!opened.ok())
        return opened;
    QSqlDatabase db = m_connection->database();
    // The CASE settles missing tables first: has_table_privilege() raises an error for a table
    // that does not exist, so it may be reached only when both are there.
    QSqlQuery query(db);
    // The sums are the teachers' (and a one-person server's owner's): a pupil's role, which sees its
    // own runs alone, reads them instead, as does a role the rights were not given to yet.
    if (!query.exec(QStringLiteral(
            "SELECT CASE WHEN to_regclass('class_weeks') IS NULL OR to_regclass('class_days') IS NULL "
            "THEN false ELSE has_table_privilege('class_weeks', 'SELECT') "
            "AND has_table_privilege('class_days', 'SELECT') END")) ||
        !query.next())
        return failure(query.lastError());
    if (!query.value(0).toBool())
        return HistoryResult::notKept();
    // The transaction is begun by statement text, because db.transaction() would use the default
    // isolation level. At PostgreSQL's usual READ COMMITTED each statement sees its own snapshot,
    // and a run stored in between could show up in some sums only.
    query.finish();
    // One snapshot, so that the sums and the runs read beside them are of the same runs.
    if (!query.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")))
        return failure(query.lastError());
    const QSqlError error =
        ClassSumsQueries::read(db, false, className, from, to, latestScores, keyRuns, sums);
    // The transaction is ended on both paths. After a failed statement the server refuses further
    // ones until a rollback, so leaving it open would spoil the next call on this connection.
    QSqlQuery(db).exec(error.type() == QSqlError::NoError ? QStringLiteral("COMMIT")
                                                          : QStringLiteral("ROLLBACK"));
    if (error.type() == QSqlError::NoError)
        return HistoryResult::written();
    sums = ClassSums{};
    return failure(error);
}

HistoryErasure PostgresRunBackend::eraseUser(const RunOwner& owner)
{
    return erase(QStringLiteral("kibarin_erase_runs"), owner);
}

HistoryErasure PostgresRunBackend::erasePupil(const RunOwner& owner)
{
    return erase(QStringLiteral("kibarin_erase_pupil_runs"), owner);
}

// A function's name cannot be a placeholder, so it is put into the text; the callers pass two
// fixed names, while class and user are bound as values. Which runs go is decided by the function
// on the server, whose answer is taken as the number erased.
HistoryErasure PostgresRunBackend::erase(const QString& function, const RunOwner& owner)
{
    HistoryErasure erasure;
    HistoryResult opened = open(true);
    if (!opened.ok()) {
        static_cast<HistoryResult&>(erasure) = opened;
        return erasure;
    }
    QSqlQuery query(m_connection->database());
    query.prepare(QStringLiteral("SELECT %1(?, ?)").arg(function));
    query.addBindValue(text(owner.className));
    query.addBindValue(owner.userKey);
    if (!query.exec() || !query.next()) {
        const QSqlError error = query.lastError();
        // Checked before failure(), so the connection is neither marked broken nor remembered as
        // failed: the server answered and only refused this role.
        if (error.nativeErrorCode() == kSharedRoleCannotErase) {
            static_cast<HistoryResult&>(erasure) = HistoryResult::failed(
                HistoryFault::Denied,
                QStringLiteral(
                    "履歴のサーバー %1 の履歴は、クラスで共用のユーザー（%2）からは消去できません。"
                    "先生が「クラス成績」から消去します")
                    .arg(m_address.shortText(),
                         m_address.user.isEmpty() ? QStringLiteral("既定") : m_address.user));
            return erasure;
        }
        static_cast<HistoryResult&>(erasure) = failure(error);
        return erasure;
    }
    erasure.erasedRuns = query.value(0).toLongLong();
    return erasure;
}
