// scripts/class-server on the tests' own server: the database, its schema and the roles, and what
// each role may then do through the program's own backend.
#include "history/PostgresRunBackend.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "support/PostgresServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The start is 09:00 plus score seconds, so a higher score also starts later: 10 gives 09:00:10
// and 11 gives 09:00:11. The teacher's read at the end depends on that order. The uid stays unset.
RunRecord run(const QString& user, int score)
{
    RunRecord r;
    r.className = QStringLiteral("1年2組");
    r.user = user;
    r.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(score);
    r.seconds = 30;
    r.hits = score;
    r.score = score;
    r.keys.count(1, false);
    return r;
}

// One role's view of the server: a store whose backend logs in with the role named in the URI.
// state stands before history because the store is built from it and has to be destroyed first.
struct As
{
    explicit As(const QString& uri)
    {
        state.ClassName = QStringLiteral("1年2組");
        history.useBackend(
            std::make_unique<PostgresRunBackend>(state, PostgresAddresses::parse(uri).address));
    }
    AppState state;
    HistoryStore history{state};
};

} // namespace

class tst_ClassServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Has to stay ahead of the next test: Qt Test calls the slots in the order declared here, and
    // the next one logs in to the database with the roles and passwords this one leaves behind.
    void setsUpOnceAndAgain();
    void pupilsSeeTheirOwnAndTeachersAll();

private:
    QString uriAs(const QString& role) const;
    QString classServer(const QStringList& arguments, int* exitCode);

    QTemporaryDir m_dir;
    // Both tests work on this one database; the process id keeps the name different between test
    // processes running at the same time.
    const QString m_database = QStringLiteral("school_%1").arg(QCoreApplication::applicationPid());
};

void tst_ClassServer::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // The superuser's line and one for the login roles the test makes.
    const QString pass = m_dir.filePath(QStringLiteral("pgpass"));
    QVERIFY(server.writePasswordFile(pass, QStringLiteral("role-password")));
    // The script inherits this variable and libpq in this process reads it too, so it has to be
    // set before either connects.
    qputenv("PGPASSFILE", pass.toLocal8Bit());
}

// Leaves the password out of the URI: it is looked up in the PGPASSFILE written by initTestCase().
QString tst_ClassServer::uriAs(const QString& role) const
{
    const PostgresServer& server = PostgresServer::shared();
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(role, server.host())
        .arg(server.port())
        .arg(m_database);
}

// Waits for the script and returns what it printed on both channels, so that a failed check can
// show its error text. *exitCode becomes -1 after a crash, which keeps that apart from the
// script's own codes.
QString tst_ClassServer::classServer(const QStringList& arguments, int* exitCode)
{
    const PostgresServer& server = PostgresServer::shared();
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/scripts/class-server"),
                 arguments + QStringList{QStringLiteral("--"), QStringLiteral("-h"), server.host(),
                                         QStringLiteral("-p"), QString::number(server.port()),
                                         QStringLiteral("-U"), server.superuser()});
    script.waitForFinished(60000);
    *exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    return QString::fromUtf8(script.readAll());
}

void tst_ClassServer::setsUpOnceAndAgain()
{
    const QStringList arguments{QStringLiteral("--database"), m_database,
                                QStringLiteral("--pupil"),    QStringLiteral("room_a"),
                                QStringLiteral("--pupil"),    QStringLiteral("room_b"),
                                QStringLiteral("--teacher"),  QStringLiteral("sensei")};
    // The second pass finds the database and the roles already there and has to succeed just the
    // same.
    for (int time = 0; time < 2; ++time) {
        int exitCode = -1;
        const QString output = classServer(arguments, &exitCode);
        QVERIFY2(exitCode == 0, qUtf8Printable(output));
        QVERIFY2(output.contains(QLatin1String("ready")), qUtf8Printable(output));
    }
    PostgresServer& server = PostgresServer::shared();
    QCOMPARE(server.value(m_database, QStringLiteral("SELECT version FROM kibarin_schema")),
             QString::number(PostgresConnection::kSchemaVersion));
    QCOMPARE(
        server.value(m_database, QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'runs'")),
        QStringLiteral("kibarin_owner"));
    // The password is the one initTestCase() wrote for the login roles; without it the logins of
    // the next test would be refused.
    QVERIFY(server.psql(QStringLiteral("postgres"),
                        QStringLiteral("ALTER ROLE room_a PASSWORD 'role-password';"
                                       "ALTER ROLE room_b PASSWORD 'role-password';"
                                       "ALTER ROLE sensei PASSWORD 'role-password'")));
    // A newer program's history is left as it is.
    const QString newer = server.createDatabase(QStringLiteral("newer"));
    QVERIFY(server.psql(newer, QStringLiteral("CREATE TABLE kibarin_schema (version integer); "
                                              "INSERT INTO kibarin_schema VALUES (99)")));
    int exitCode = -1;
    const QString output = classServer({QStringLiteral("--database"), newer}, &exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(output.contains(QLatin1String("newer")), qUtf8Printable(output));
}

// Both rooms record the same name in the same class, so the login role is what tells their runs
// apart: room_a counts 2 runs for 田中 and room_b counts 1.
void tst_ClassServer::pupilsSeeTheirOwnAndTeachersAll()
{
    As roomA(uriAs(QStringLiteral("room_a")));
    As roomB(uriAs(QStringLiteral("room_b")));
    As teacher(uriAs(QStringLiteral("sensei")));
    QCOMPARE(roomA.history.record(run(QStringLiteral("田中"), 10)), HistoryStatus::Written);
    QCOMPARE(roomA.history.record(run(QStringLiteral("田中"), 11)), HistoryStatus::Written);
    QCOMPARE(roomB.history.record(run(QStringLiteral("田中"), 20)), HistoryStatus::Written);
    QVERIFY2(roomA.history.problem().isEmpty(), qUtf8Printable(roomA.history.problem()));
    QCOMPARE(roomA.history.runCount(QStringLiteral("田中")), 2);
    QCOMPARE(roomB.history.runCount(QStringLiteral("田中")), 1);
    // Erasing in one room leaves the other room's runs alone.
    QCOMPARE(roomB.history.eraseUser(QStringLiteral("田中")).erasedRuns, 1);
    QCOMPARE(roomA.history.runCount(QStringLiteral("田中")), 2);

    QList<int> all;
    QVERIFY(teacher.history.forEachClassRun(QStringLiteral("1年2組"), {}, {}, [&](const RunRecord& r) {
        all.append(r.score);
        return true;
    }));
    // Room B's 20 went with its erase, so the teacher reads what room A still has, earliest start
    // first.
    QCOMPARE(all, (QList<int>{10, 11}));
    // The teacher's role reads; it does not add runs.
    QCOMPARE(teacher.history.record(run(QStringLiteral("先生"), 1)), HistoryStatus::Failed);
    QVERIFY2(teacher.history.problem().contains(QStringLiteral("権限")),
             qUtf8Printable(teacher.history.problem()));
}

// Makes a QCoreApplication, so no display is needed. The .moc is included because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_ClassServer)
#include "tst_ClassServer.moc"
