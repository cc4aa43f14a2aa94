#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A real PostgreSQL server for the tests: its own cluster (initdb) in a temporary folder, started
// with pg_ctl on a free port of 127.0.0.1 and stopped when the test program ends. Under root the
// server runs as the unprivileged account "nobody", which owns the cluster's folder. Logging in
// over TCP takes the password of the superuser `superuser`, which libpq finds in the file
// passwordFile() names (the tests point PGPASSFILE at it).
class PostgresServer
{
public:
    // The one server of this test program, started on the first call. A test checks running()
    // and fails with problem() when the server could not be started.
    static PostgresServer& shared();

    // durable: fsync and synchronous commits as a school's server has them (for measurements); the
    // tests' shared server goes without, which makes it several times faster to set up and fill.
    explicit PostgresServer(bool durable);
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    bool running() const { return m_running; }
    const QString& problem() const { return m_problem; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int port() const { return m_port; }
    QString superuser() const { return QStringLiteral("kibarin_test"); }
    const QString& password() const { return m_password; }
    QString passwordFile() const;
    // Writes a password file at path with the superuser's line and, for every other role, the
    // password given (the login roles a test makes); readable by its owner only, as libpq asks.
    bool writePasswordFile(const QString& path, const QString& otherRoles = {}) const;
    // postgresql://kibarin_test@127.0.0.1:port/database
    QString uri(const QString& database) const;

    // A new empty database, named after the prefix and a counter; empty when it could not be made.
    QString createDatabase(const QString& prefix);
    // Runs SQL through psql as the superuser; the output of a query is its rows, '|' between columns.
    bool psql(const QString& database, const QString& sql, QString* output = nullptr);
    // A single value, or an empty text when the query failed.
    QString value(const QString& database, const QString& sql);

    // Stopped and started again on the same port and data, as a school's server restarts.
    bool stop();
    bool start();

private:
    bool initialise();
    // Runs a server program, as the account that owns the cluster.
    bool runAsOwner(const QString& program, const QStringList& arguments, int timeoutMs);
    void fail(const QString& problem);
    void watchThisProgram();

    QTemporaryDir m_dir;
    QString m_owner; // empty: the tests' own account
    QString m_binDir;
    int m_port = 0;
    QString m_password;
    bool m_running = false;
    QString m_problem;
    int m_databases = 0;
    bool m_durable = false;
};

// A port of 127.0.0.1 that takes connections and never answers, as a server behind a broken
// network: a client waits there until its own time limit.
class SilentPort
{
public:
    SilentPort();
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    int port = 0; // 0 when no port could be taken

private:
    int m_fd = -1;
};
