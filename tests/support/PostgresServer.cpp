/*
 * Sets up a throwaway PostgreSQL cluster, runs it through the command-line tools and queries it
 * through psql. Construction goes through initialise(), start() and watchThisProgram() in that
 * order, since the first fixes the binary folder, the owning account and the password the others
 * rely on; a failure ends it early and leaves the reason in m_problem. initdb and pg_ctl run as
 * the cluster's owner, while psql runs as the tests' own account and logs in over TCP with the
 * password file.
 */
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kCommandTimeoutMs = 60000;

// A port no one listens on at the moment; the server takes it a moment later.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // Binding to port 0 made the kernel choose an unused port, which getsockname() read back. The
    // socket is closed by now because the server has to bind the port itself; 0 means none was
    // found.
    return port;
}

// initdb and pg_ctl: on the path, or in Debian's versioned folder.
QString serverBinaries()
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    // canonicalPath() follows symbolic links, so a link /usr/bin/initdb to
    // /usr/lib/postgresql/16/bin/initdb gives the versioned bin folder, and both programs are then
    // run from there.
    if (!onPath.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("pg_ctl")).isEmpty())
        return QFileInfo(onPath).canonicalPath() + u'/';
    QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList found = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Compared as numbers, newest first: 16 comes before 9, which text order would reverse. A name
    // that is no whole number, such as 9.6, converts to 0 and goes last.
    std::sort(found.begin(), found.end(),
              [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
    for (const QString& version : found) {
        const QString bin = versions.filePath(version) + QStringLiteral("/bin/");
        if (QFileInfo::exists(bin + QStringLiteral("initdb")) &&
            QFileInfo::exists(bin + QStringLiteral("pg_ctl")))
            return bin;
    }
    return {};
}

std::unique_ptr<PostgresServer>& sharedServer()
{
    static std::unique_ptr<PostgresServer> server;
    return server;
}

} // namespace

// A server that failed to start is kept too: the pointer is set, so later calls return the same
// object with its problem() instead of going through initdb again.
PostgresServer& PostgresServer::shared()
{
    std::unique_ptr<PostgresServer>& server = sharedServer();
    if (!server) {
        server = std::make_unique<PostgresServer>(false);
        // Stopped while the application object still exists, before static objects go.
        qAddPostRoutine([] { sharedServer().reset(); });
    }
    return *server;
}

PostgresServer::PostgresServer(bool durable) : m_durable(durable)
{
    if (!initialise())
        return;
    m_running = start();
    if (m_running)
        watchThisProgram();
}

void PostgresServer::watchThisProgram()
{
    // A test program that crashes never stops its server: a small watcher does, and removes the
    // cluster, once the program is gone. After a normal end both are gone already.
    const QString data = m_dir.filePath(QStringLiteral("data"));
    const QString stop = (m_owner.isEmpty() ? QString() : QStringLiteral("runuser -u %1 -- ").arg(m_owner)) +
                         QStringLiteral("'%1pg_ctl' -D '%2' -m immediate stop").arg(m_binDir, data);
    // kill -0 sends no signal and only tests that the process exists. For program 4321 the loop
    // polls once a second until 4321 is gone; a missing data folder then means the destructor has
    // already cleaned up, and nothing more is done.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 1; done; "
                                          "[ -d '%2' ] && { %3; rm -rf '%4'; }")
                               .arg(QCoreApplication::applicationPid())
                               .arg(data, stop, m_dir.path());
    QProcess watcher;
    watcher.setProgram(QStringLiteral("sh"));
    watcher.setArguments({QStringLiteral("-c"), script});
    // The shell outlives this program, so it must not hold the test run's output open: whoever
    // reads that output to its end would wait for the watcher as well.
    watcher.setStandardOutputFile(QProcess::nullDevice());
    watcher.setStandardErrorFile(QProcess::nullDevice());
    watcher.startDetached();
}

// The server stops in the destructor's body, because m_dir deletes the cluster's folder when the
// members are destroyed afterwards.
PostgresServer::~PostgresServer()
{
    if (m_running)
        stop();
}

// The first problem is kept until start() clears the text, so a follow-up failure does not hide
// its cause.
void PostgresServer::fail(const QString& problem)
{
    if (m_problem.isEmpty())
        m_problem = QStringLiteral("The tests' PostgreSQL server could not be started: ") + problem +
                    QStringLiteral(" (scripts/setup test installs postgresql)");
}

QString PostgresServer::passwordFile() const
{
    return m_dir.filePath(QStringLiteral("pgpass"));
}

QString PostgresServer::uri(const QString& database) const
{
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(superuser(), host()).arg(m_port).arg(database);
}

bool PostgresServer::runAsOwner(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (m_owner.isEmpty())
        process.start(m_binDir + program, arguments);
    else
        process.start(QStringLiteral("runuser"),
                      QStringList{QStringLiteral("-u"), m_owner, QStringLiteral("--"), m_binDir + program} +
                          arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        fail(program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll()).trimmed() +
             process.errorString());
        return false;
    }
    return true;
}

bool PostgresServer::initialise()
{
    m_binDir = serverBinaries();
    if (m_binDir.isEmpty()) {
        fail(QStringLiteral("initdb and pg_ctl were not found"));
        return false;
    }
    if (!m_dir.isValid()) {
        fail(QStringLiteral("no temporary folder"));
        return false;
    }
    // The server refuses to run as root: under root the cluster belongs to an account with no
    // rights of its own, which must be able to reach its folder.
    if (::geteuid() == 0) {
        m_owner = QStringLiteral("nobody");
        if (!::getpwnam("nobody")) {
            fail(QStringLiteral(
                "the tests run as root and there is no account 'nobody' to run the server as"));
            return false;
        }
        // Others get only the execute bit: 'nobody' can pass through to the paths it is given but
        // cannot list the folder.
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                                QFileDevice::ExeOther);
    }
    // Base 36 yields only digits and lower-case letters, at most 13 for 64 bits, so the password
    // needs no escaping in a password file, where a colon separates the fields.
    m_password = QString::number(QRandomGenerator::system()->generate64(), 36);
    const QString passwordText = m_dir.filePath(QStringLiteral("password"));
    QFile file(passwordText);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_password.toLatin1() + '\n') < 0 || !file.flush()) {
        fail(QStringLiteral("cannot write the password file"));
        return false;
    }
    file.close();
    const QString data = m_dir.filePath(QStringLiteral("data"));
    QDir().mkpath(data);
    // initdb runs as 'nobody' and has to fill the data folder and read the password file, both
    // created here by root.
    if (!m_owner.isEmpty()) {
        const passwd* account = ::getpwnam("nobody");
        if (::chown(QFile::encodeName(data).constData(), account->pw_uid, account->pw_gid) != 0 ||
            ::chown(QFile::encodeName(passwordText).constData(), account->pw_uid, account->pw_gid) != 0) {
            fail(QStringLiteral("cannot give the cluster's folder to 'nobody'"));
            return false;
        }
    }
    QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // No fsync anywhere: a test cluster is thrown away, and initdb is several times faster so.
    if (!runAsOwner(QStringLiteral("initdb"),
                    {QStringLiteral("-D"), data, QStringLiteral("-U"), superuser(),
                     QStringLiteral("--pwfile=") + passwordText, QStringLiteral("-A"),
                     QStringLiteral("scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                     QStringLiteral("--no-locale"), QStringLiteral("--no-sync"),
                     QStringLiteral("--no-instructions")},
                    kCommandTimeoutMs))
        return false;
    QFile::remove(passwordText);

    if (!writePasswordFile(passwordFile())) {
        fail(QStringLiteral("cannot write the .pgpass file"));
        return false;
    }
    return true;
}

// libpq takes the first line that matches, so the superuser's own line must stand before the
// wildcard line. With both present, kibarin_test gets m_password and every other role gets
// otherRoles.
bool PostgresServer::writePasswordFile(const QString& path, const QString& otherRoles) const
{
    QString lines = QStringLiteral("*:*:*:%1:%2\n").arg(superuser(), m_password);
    if (!otherRoles.isEmpty())
        lines += QStringLiteral("*:*:*:*:%1\n").arg(otherRoles);
    QFile pass(path);
    if (!pass.open(QIODevice::WriteOnly) || pass.write(lines.toUtf8()) < 0 || !pass.flush())
        return false;
    pass.close();
    // libpq ignores a password file that others can read.
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

bool PostgresServer::start()
{
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // A port taken between the look and the start is tried again with another.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The first attempt keeps a port already set, so a restart after stop() comes back where
        // clients expect it; a second or third attempt picks a new one, even on a restart.
        if (m_port == 0 || attempt > 0)
            m_port = freePort();
        // -k puts the Unix socket into the data folder, which the owning account can write to,
        // instead of a system directory it may have no access to.
        QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c max_connections=120")
                              .arg(m_port)
                              .arg(data);
        if (!m_durable)
            options += QStringLiteral(" -c fsync=off -c synchronous_commit=off -c full_page_writes=off");
        // Cleared for each attempt, so that success leaves no problem behind and a failure reports
        // the last attempt.
        m_problem.clear();
        if (runAsOwner(QStringLiteral("pg_ctl"),
                       {QStringLiteral("-D"), data, QStringLiteral("-l"), data + QStringLiteral("/log"),
                        QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                        QStringLiteral("-o"), options, QStringLiteral("start")},
                       kCommandTimeoutMs)) {
            m_running = true;
            return true;
        }
        QFile log(data + QStringLiteral("/log"));
        if (log.open(QIODevice::ReadOnly))
            m_problem += QStringLiteral("\nserver log: ") + QString::fromUtf8(log.readAll().right(2000));
    }
    return false;
}

bool PostgresServer::stop()
{
    // The fast mode disconnects clients instead of waiting for them to leave, and -w returns only
    // once the server is down.
    const bool stopped =
        runAsOwner(QStringLiteral("pg_ctl"),
                   {QStringLiteral("-D"), m_dir.filePath(QStringLiteral("data")), QStringLiteral("-m"),
                    QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                   kCommandTimeoutMs);
    if (stopped)
        m_running = false;
    return stopped;
}

// On failure output is left as it was and the message goes to the test log; m_problem is not
// touched.
bool PostgresServer::psql(const QString& database, const QString& sql, QString* output)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSFILE"), passwordFile());
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    process.setProcessEnvironment(environment);
    // -X ignores a personal psqlrc, -q, -t and -A leave bare rows in the output, and ON_ERROR_STOP
    // turns an SQL error into a non-zero exit code.
    process.start(QStringLiteral("psql"),
                  {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-A"),
                   QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), host(),
                   QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), superuser(),
                   QStringLiteral("-d"), database, QStringLiteral("-c"), sql});
    if (!process.waitForFinished(kCommandTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning("psql: %s%s", qUtf8Printable(QString::fromUtf8(process.readAllStandardError())),
                 qUtf8Printable(process.errorString()));
        return false;
    }
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return true;
}

QString PostgresServer::value(const QString& database, const QString& sql)
{
    QString output;
    return psql(database, sql, &output) ? output : QString();
}

QString PostgresServer::createDatabase(const QString& prefix)
{
    // Process id and counter keep the names apart: prefix t in process 4321 gives t_4321_1, then
    // t_4321_2. The name goes into the SQL unquoted, so the prefix has to be a plain lower-case
    // identifier.
    const QString name =
        QStringLiteral("%1_%2_%3").arg(prefix).arg(QCoreApplication::applicationPid()).arg(++m_databases);
    return psql(QStringLiteral("postgres"), QStringLiteral("CREATE DATABASE %1").arg(name)) ? name
                                                                                            : QString();
}

SilentPort::SilentPort()
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // After listen() the kernel completes connections by itself and queues them; accept() is never
    // called, so a client connects and then hears nothing. port stays 0 when a step fails.
    if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_fd, 8) == 0 && ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
}

SilentPort::~SilentPort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
