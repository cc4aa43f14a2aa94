/*
 * Keeps one named Qt connection to the PostgreSQL history: open() connects with short time limits,
 * then prepareSchema() reads the stored version and runs the schema steps still lacking. The
 * caller gets a PostgresCheck that is either reachable or carries a kind and a Japanese message;
 * driver errors pass through classify(), which tells them apart by their English wording. The
 * connection lives in Qt's registry under m_name, so a QSqlDatabase handle taken here has to be
 * gone before that name is removed.
 */
#include "history/PostgresConnection.h"

#include "history/PostgresSchema.h"

#include <QAtomicInteger>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <optional>

#include <dlfcn.h>

namespace {

const QString kDriver = QStringLiteral("QPSQL");
// SQLSTATE insufficient_privilege, and undefined_table for a database without the history yet.
const QString kInsufficientPrivilege = QStringLiteral("42501");
const QString kUndefinedTable = QStringLiteral("42P01");
// One lock number of this program's own, so that PCs starting together set the schema up once.
constexpr qint64 kSchemaLock = 0x4B42524E;

QString where(const PostgresAddress& address)
{
    return address.shortText();
}

PostgresCheck failure(PostgresFailure kind, const QString& message)
{
    PostgresCheck check;
    check.failure = kind;
    check.message = message;
    return check;
}

QString errorText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

// Qt finds connections by name in a registry the whole process shares, and adding a name a second
// time replaces the first connection. The counter gives each object its own name; relaxed order is
// enough, since only the number's uniqueness matters.
PostgresConnection::PostgresConnection(const PostgresAddress& address, const QString& password)
    : m_address(address), m_password(password)
{
    static QAtomicInteger<quint64> made;
    m_name = QStringLiteral("kibarin-postgres-%1").arg(made.fetchAndAddRelaxed(1));
}

PostgresConnection::~PostgresConnection()
{
    close();
}

// The false keeps Qt from opening a closed connection by itself, which would bypass the statement
// limits and schema check of open(). The handle shares the connection, so a caller must let it go
// before close().
QSqlDatabase PostgresConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

int PostgresConnection::socket() const
{
    if (!m_open)
        return -1;
    // The driver's handle is libpq's connection; libpq is loaded with the driver, so its socket is
    // asked of the library already in the process (the program itself does not link it).
    using SocketOf = int (*)(const void*);
    // RTLD_NOLOAD gives a handle only if the library is already loaded, and the lookup runs once
    // for the process, its result kept even when null. It comes after the m_open test, so a
    // connection was opened and the driver is in place.
    static const SocketOf socketOf = []() -> SocketOf {
        void* library = dlopen("libpq.so.5", RTLD_NOW | RTLD_NOLOAD);
        return library ? reinterpret_cast<SocketOf>(dlsym(library, "PQsocket")) : nullptr;
    }();
    const QVariant handle = database().driver() ? database().driver()->handle() : QVariant();
    if (!socketOf || !handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0)
        return -1;
    const void* connection = *static_cast<void* const*>(handle.constData());
    return connection ? socketOf(connection) : -1;
}

void PostgresConnection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        // The inner block ends this handle before removeDatabase(), which expects no handle to the
        // name to be left; Qt would otherwise warn that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_open = false;
}

// The tests run from top to bottom and the first match wins. For example "connection to server at
// ... failed: Connection refused" also contains "connection to server", but the earlier test
// catches it and gives the message about a stopped server. Text that matches nothing ends as
// Other.
PostgresCheck PostgresConnection::classify(const QString& driverText, const PostgresAddress& address)
{
    const QString text = driverText.simplified();
    // libpq's own words go on a line of their own, for whoever sets the server up.
    const QString detail = QStringLiteral("\n詳細: ") + text;
    const auto has = [&text](const char* words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    const auto unreachable = [&](const QString& reason) {
        return failure(
            PostgresFailure::Unreachable,
            QStringLiteral("履歴のサーバー %1 に接続できません（%2）").arg(where(address), reason) + detail);
    };
    if (has("no password supplied") || has("password is required"))
        return failure(PostgresFailure::PasswordNeeded,
                       QStringLiteral("履歴のサーバー %1 にはパスワードが必要です").arg(where(address)) +
                           detail);
    if (has("password authentication failed") || has("authentication failed"))
        return failure(
            PostgresFailure::PasswordWrong,
            QStringLiteral("履歴のサーバー %1 にパスワードを受け付けられませんでした（ユーザー %2）")
                    .arg(where(address), address.user.isEmpty() ? QStringLiteral("既定") : address.user) +
                detail);
    if (has("Connection refused"))
        return unreachable(QStringLiteral("サーバーが接続を受け付けません。サーバーが止まっているか、"
                                          "ほかのPCからの接続を受ける設定（listen_addresses）がありません"));
    if (has("timeout expired") || has("timed out"))
        return unreachable(QStringLiteral("サーバーが時間内に応答しません"));
    if (has("could not translate host name") || has("Name or service not known"))
        return unreachable(QStringLiteral("サーバーの名前が見つかりません"));
    if (has("No route to host") || has("Network is unreachable"))
        return unreachable(QStringLiteral("ネットワークでサーバーに届きません"));
    if (has("server closed the connection") || has("no connection to the server") ||
        has("terminating connection") || has("connection to server") || has("could not connect") ||
        has("could not receive") || has("could not send"))
        return unreachable(QStringLiteral("接続が切れたか、つながりませんでした"));
    if (has("too many connections") || has("remaining connection slots"))
        return unreachable(QStringLiteral("サーバーの接続数がいっぱいです"));
    if (has("SSL"))
        return failure(PostgresFailure::Other,
                       QStringLiteral("履歴のサーバー %1 と暗号化（SSL）の設定が合わないため、接続できません")
                               .arg(where(address)) +
                           detail);
    if (has("no pg_hba.conf entry"))
        return failure(
            PostgresFailure::NoRights,
            QStringLiteral("履歴のサーバー %1 の設定（pg_hba.conf）が、このPCとユーザーからの接続を"
                           "許していません")
                    .arg(where(address)) +
                detail);
    if (has("database") && has("does not exist"))
        return failure(PostgresFailure::Other,
                       QStringLiteral("履歴のサーバー %1 にデータベース %2 がありません")
                               .arg(where(address), address.database) +
                           detail);
    if (has("permission denied"))
        return failure(PostgresFailure::NoRights,
                       QStringLiteral("履歴のサーバー %1 で、この接続には履歴を使う権限がありません")
                               .arg(where(address)) +
                           detail);
    return failure(PostgresFailure::Other,
                   QStringLiteral("履歴のサーバー %1 を使えません").arg(where(address)) + detail);
}

// Cuts the schema text at its "-- version N" lines; whatever stands before the first one is
// dropped. N itself is not used: a step's place in the text decides its index, so the steps have
// to stand in order without gaps.
QStringList PostgresConnection::schemaSteps()
{
    static const QStringList steps = [] {
        QStringList found;
        const QString text = QString::fromUtf8(kPostgresSchemaText);
        static const QRegularExpression marker(QStringLiteral("^-- version (\\d+)$"),
                                               QRegularExpression::MultilineOption);
        QRegularExpressionMatchIterator it = marker.globalMatch(text);
        qsizetype from = -1;
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            if (from >= 0)
                found.append(text.mid(from, match.capturedStart() - from).trimmed());
            from = match.capturedEnd();
        }
        if (from >= 0)
            found.append(text.mid(from).trimmed());
        return found;
    }();
    return steps;
}

PostgresCheck PostgresConnection::open()
{
    if (m_open && database().isOpen())
        return {};
    close();
    if (!QSqlDatabase::isDriverAvailable(kDriver))
        return failure(
            PostgresFailure::DriverMissing,
            QStringLiteral("PostgreSQL に接続する部品がありません。libqt6sql6-psql を入れてください"));
    QString openError;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, m_name);
        if (!m_address.host.isEmpty())
            db.setHostName(m_address.host);
        if (m_address.port > 0)
            db.setPort(m_address.port);
        if (!m_address.database.isEmpty())
            db.setDatabaseName(m_address.database);
        if (!m_address.user.isEmpty())
            db.setUserName(m_address.user);
        if (!m_password.isEmpty())
            db.setPassword(m_password);
        // tcp_user_timeout is in milliseconds, unlike the connect timeout in seconds; it bounds
        // how long sent data may stay unacknowledged before the system gives the connection up.
        db.setConnectOptions(m_address.connectOptions(kConnectTimeoutSeconds) +
                             QStringLiteral(";tcp_user_timeout=%1").arg(kNetworkTimeoutMs));
        if (!db.open())
            openError = errorText(db.lastError());
    }
    if (!openError.isEmpty()) {
        QSqlDatabase::removeDatabase(m_name);
        return classify(openError, m_address);
    }
    m_open = true;
    QSqlQuery settings(database());
    // A bare number is milliseconds here. The limit covers the wait for the schema lock in
    // prepareSchema() too, as that wait is a statement like any other.
    settings.exec(QStringLiteral("SET statement_timeout = %1").arg(kStatementTimeoutMs));
    settings.exec(QStringLiteral("SET lock_timeout = %1").arg(kStatementTimeoutMs));
    // A server that answers but whose schema cannot be used counts as not open: the connection is
    // closed again, and a later open() starts over.
    const PostgresCheck schema = prepareSchema();
    if (!schema.reachable())
        close();
    return schema;
}

// Returns without a transaction or lock when the version already matches. Otherwise the missing
// steps run in one transaction under the lock, so other PCs see the old schema or the complete new
// one.
PostgresCheck PostgresConnection::prepareSchema()
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    // Runs on the shared query, so after an empty answer query.lastError() still tells why: a
    // missing table means a database without the history.
    const auto version = [&]() -> std::optional<int> {
        if (query.exec(QStringLiteral("SELECT version FROM kibarin_schema")) && query.next())
            return query.value(0).toInt();
        return std::nullopt;
    };
    const auto newer = [&](int found) {
        PostgresCheck check =
            failure(PostgresFailure::NewerSchema,
                    QStringLiteral("履歴のサーバー %1 の履歴は新しい版のプログラムのものです。"
                                   "この版のプログラムでは記録しません。プログラムを新しくしてください")
                        .arg(where(m_address)));
        check.schemaVersion = found;
        return check;
    };
    std::optional<int> found = version();
    if (!found && query.lastError().nativeErrorCode() != kUndefinedTable)
        return classify(errorText(query.lastError()), m_address);
    const QStringList steps = schemaSteps();
    if (found && *found > kSchemaVersion)
        return newer(*found);
    if (found && *found == kSchemaVersion) {
        PostgresCheck check;
        check.schemaVersion = *found;
        return check;
    }
    // PCs that start together set the schema up once: the lock waits for the first, and the
    // version is read again under it.
    if (!db.transaction())
        return classify(errorText(db.lastError()), m_address);
    const auto undo = [&](const QSqlError& error) {
        db.rollback();
        PostgresCheck check = classify(errorText(error), m_address);
        if (error.nativeErrorCode() == kInsufficientPrivilege)
            check =
                failure(PostgresFailure::NoRights,
                        QStringLiteral("履歴のサーバー %1 の履歴が用意されていないか古いため、使えません。"
                                       "scripts/class-server で用意してください（%2）")
                            .arg(where(m_address), errorText(error)));
        return check;
    };
    if (!query.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(kSchemaLock)))
        return undo(query.lastError());
    // PostgreSQL refuses further statements in a transaction once one has failed. Reading the
    // version fails when the table is missing, so the savepoint lets the transaction go on, and
    // the lock, taken before it, stays held.
    query.exec(QStringLiteral("SAVEPOINT reading"));
    found = version();
    if (!found) {
        if (query.lastError().nativeErrorCode() != kUndefinedTable)
            return undo(query.lastError());
        query.exec(QStringLiteral("ROLLBACK TO SAVEPOINT reading"));
    } else if (*found > kSchemaVersion) {
        db.rollback();
        return newer(*found);
    }
    // at is both the version reached and the index of the next step, as index 0 leads to version
    // 1. Found version 3 runs steps.at(3) and steps.at(4) and stores 4, then 5; a missing table
    // counts as 0 and starts from the first step. If another PC finished while the lock was
    // awaited, the loop does nothing.
    int at = found.value_or(0);
    for (; at < kSchemaVersion && at < steps.size(); ++at) {
        if (!query.exec(steps.at(at)))
            return undo(query.lastError());
        if (!query.exec(QStringLiteral("UPDATE kibarin_schema SET version = %1").arg(at + 1)))
            return undo(query.lastError());
    }
    if (!db.commit())
        return classify(errorText(db.lastError()), m_address);
    PostgresCheck check;
    check.schemaVersion = at;
    return check;
}
