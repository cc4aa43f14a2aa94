#pragma once

#include "history/PostgresAddress.h"

#include <QSqlDatabase>
#include <QString>

// Why a server could not be used, so that the message can say what to do about it.
enum class PostgresFailure
{
    None,
    Unreachable,    // refused, timed out, or no such host
    PasswordNeeded, // the server asks for a password and none was found or given
    PasswordWrong,  // the password was refused
    NewerSchema,    // a newer program's history: nothing is written into it
    NoRights,       // the role may not read, write or set up the history
    DriverMissing,  // the toolkit's PostgreSQL driver is not installed
    Other,
};

struct PostgresCheck
{
    PostgresFailure failure = PostgresFailure::None;
    QString message; // in Japanese; empty when the server was reached and the history is usable
    int schemaVersion = 0;
    bool reachable() const { return failure == PostgresFailure::None; }
};

// One connection to the history's server, in the thread that makes it. The end of a run must not
// wait on the network for long: connecting gives up after kConnectTimeoutSeconds, every statement
// after kStatementTimeoutMs, and an unanswered connection after kNetworkTimeoutMs.
class PostgresConnection
{
public:
    static constexpr int kSchemaVersion = 5;
    static constexpr int kConnectTimeoutSeconds = 2;
    static constexpr int kStatementTimeoutMs = 2000;
    static constexpr int kNetworkTimeoutMs = 3000;

    // password: empty to let libpq find one (~/.pgpass, PGPASSFILE, the service file).
    PostgresConnection(const PostgresAddress& address, const QString& password);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Opens the connection if it is not open and brings the schema up to date; the result says
    // why not when it cannot.
    PostgresCheck open();
    void close();
    bool isOpen() const { return m_open; }
    QSqlDatabase database() const;
    // The open connection's socket, -1 when there is none or it cannot be told.
    int socket() const;

    // The Japanese message and the kind of a failure the driver reported.
    static PostgresCheck classify(const QString& driverText, const PostgresAddress& address);

    // The numbered steps of the schema, as postgres-schema.sql holds them (index 0 is version 1).
    static QStringList schemaSteps();

private:
    PostgresCheck prepareSchema();

    PostgresAddress m_address;
    QString m_password;
    QString m_name;
    bool m_open = false;
};
