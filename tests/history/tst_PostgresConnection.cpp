// The connection to a real server that the test starts: the schema set up once, and each way a
// server can refuse told apart in the message.
#include "history/PostgresConnection.h"

#include "support/PostgresServer.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTest>

// Runs PostgresConnection against the one server shared by the tests, and checks both the reason
// and the message of each PostgresCheck. Qt Test calls the private slots in declaration order,
// with a _data slot filling the rows for its namesake. The environment and the server are state
// that all the slots share: initTestCase() names the password file that later connections rely on,
// and refusals() changes that variable or stops the server and then puts both back. Sorting
// libpq's texts is tested apart from connecting, by handing them straight to classify().
class tst_PostgresConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setsTheSchemaUpOnce();
    void refusals_data();
    void refusals();
    void newerSchemaIsLeftAlone();
    void libpqTextsAreSortedIntoReasons_data();
    void libpqTextsAreSortedIntoReasons();

private:
    PostgresAddress address(const QString& database) const;
};

void tst_PostgresConnection::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // libpq looks in the file named here when it is given no password, which is how the
    // connections made with {} below get in.
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
}

PostgresAddress tst_PostgresConnection::address(const QString& database) const
{
    return PostgresAddresses::parse(PostgresServer::shared().uri(database)).address;
}

void tst_PostgresConnection::setsTheSchemaUpOnce()
{
    PostgresServer& server = PostgresServer::shared();
    const QString database = server.createDatabase(QStringLiteral("schema"));
    QVERIFY(!database.isEmpty());
    {
        // The inner scope closes this connection before the second one opens, so the second finds
        // the schema already in place.
        PostgresConnection connection(address(database), {});
        const PostgresCheck check = connection.open();
        QVERIFY2(check.reachable(), qUtf8Printable(check.message));
        QCOMPARE(check.schemaVersion, PostgresConnection::kSchemaVersion);
    }
    QCOMPARE(server.value(database, QStringLiteral("SELECT version FROM kibarin_schema")),
             QString::number(PostgresConnection::kSchemaVersion));
    PostgresConnection again(address(database), {});
    QVERIFY(again.open().reachable());
    // Opening again must not add a version row: after two opens the table still holds one.
    QCOMPARE(server.value(database, QStringLiteral("SELECT count(*) FROM kibarin_schema")),
             QStringLiteral("1"));
    // The table is still empty, so this checks only that it and these four columns exist.
    QVERIFY(
        server.psql(database, QStringLiteral("SELECT run_uid, class_name, list_name, input_way FROM runs")));
}

void tst_PostgresConnection::libpqTextsAreSortedIntoReasons_data()
{
    QTest::addColumn<QString>("libpq");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("says");
    // Encryption has no reason of its own here. It counts as Other, and only the message tells it
    // apart from the last row.
    QTest::newRow("ssl") << "server does not support SSL, but SSL was required" << int(PostgresFailure::Other)
                         << "暗号化（SSL）";
    QTest::newRow("refused") << "connection to server at \"10.0.0.5\", port 5432 failed: Connection refused"
                             << int(PostgresFailure::Unreachable) << "listen_addresses";
    // This text also mentions encryption, yet it must come out as NoRights with a hint at
    // pg_hba.conf, not as the SSL case above.
    QTest::newRow("pg_hba") << "FATAL: no pg_hba.conf entry for host \"10.0.0.7\", user \"t1\", database "
                               "\"kibarin\", no encryption"
                            << int(PostgresFailure::NoRights) << "pg_hba.conf";
    QTest::newRow("timeout") << "timeout expired" << int(PostgresFailure::Unreachable)
                             << "時間内に応答しません";
    QTest::newRow("unknown host")
        << "could not translate host name \"srv\" to address: Name or service not known"
        << int(PostgresFailure::Unreachable) << "名前が見つかりません";
    QTest::newRow("wrong password") << "FATAL: password authentication failed for user \"p01\""
                                    << int(PostgresFailure::PasswordWrong) << "ユーザー p01";
    QTest::newRow("anything else") << "FATAL: the moon is in the way" << int(PostgresFailure::Other)
                                   << "使えません";
}

// The reason in Japanese on the first line; libpq's own English only on the detail line below it.
void tst_PostgresConnection::libpqTextsAreSortedIntoReasons()
{
    QFETCH(QString, libpq);
    QFETCH(int, failure);
    QFETCH(QString, says);
    PostgresAddress target = address(QStringLiteral("kibarin"));
    // The same name that the wrong-password text quotes, so that row can look for p01 in the first
    // line.
    target.user = QStringLiteral("p01");
    // classify() is static and gets the text directly, so rows can hold errors that the test
    // server would be hard to bring to.
    const PostgresCheck check = PostgresConnection::classify(libpq, target);
    QCOMPARE(int(check.failure), failure);
    const QStringList lines = check.message.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(says), qUtf8Printable(lines[0]));
    // Twelve characters are enough to recognise the English text: for "timeout expired" the first
    // line must not hold "timeout expi".
    QVERIFY2(!lines[0].contains(libpq.left(12)), qUtf8Printable(lines[0]));
    // simplified() turns line breaks and runs of spaces into single spaces, so the detail stays on
    // one line and the message at two.
    QCOMPARE(lines[1], QStringLiteral("詳細: ") + libpq.simplified());
}

void tst_PostgresConnection::refusals_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("withPasswordFile");
    QTest::addColumn<bool>("closedPort");
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("says");
    QTest::newRow("wrong password") << "wrong" << false << false << int(PostgresFailure::PasswordWrong)
                                    << "パスワードを受け付けられませんでした";
    QTest::newRow("no password anywhere")
        << "" << false << false << int(PostgresFailure::PasswordNeeded) << "パスワードが必要です";
    // The one row that must connect. It shows that the file alone is enough, so the row above
    // fails for want of a password and nothing else.
    QTest::newRow("password from the file") << "" << true << false << int(PostgresFailure::None) << "";
    QTest::newRow("nothing listens") << "" << true << true << int(PostgresFailure::Unreachable)
                                     << "接続できません";
}

void tst_PostgresConnection::refusals()
{
    QFETCH(QString, password);
    QFETCH(bool, withPasswordFile);
    QFETCH(bool, closedPort);
    QFETCH(int, failure);
    QFETCH(QString, says);
    PostgresServer& server = PostgresServer::shared();
    // Kept so that the variable can be put back after the attempt; later slots need the real file.
    const QByteArray passFile = qgetenv("PGPASSFILE");
    if (!withPasswordFile)
        qputenv("PGPASSFILE", "/nonexistent/pgpass");
    PostgresAddress target = address(QStringLiteral("postgres"));
    if (closedPort) {
        // The server's own port stopped: the port is the one thing known to be free of others.
        QVERIFY(server.stop());
    }
    QElapsedTimer timer;
    timer.start();
    PostgresConnection connection(target, password);
    const PostgresCheck check = connection.open();
    // Read before the server is started again, so that the start does not count towards the limit.
    const qint64 took = timer.elapsed();
    // The server and the variable are restored before the first comparison, because a failing
    // QCOMPARE or QVERIFY returns from the function at once and would leave the later slots
    // without them.
    if (closedPort)
        QVERIFY(server.start());
    qputenv("PGPASSFILE", passFile);
    QCOMPARE(int(check.failure), failure);
    QVERIFY2(check.message.contains(says), qUtf8Printable(check.message));
    // Holds for every row, also the one where libpq read the real password from the file.
    QVERIFY(!check.message.contains(server.password()));
    QVERIFY2(took < 5000, qPrintable(QString::number(took)));
}

void tst_PostgresConnection::newerSchemaIsLeftAlone()
{
    PostgresServer& server = PostgresServer::shared();
    const QString database = server.createDatabase(QStringLiteral("newer"));
    // The temporary connection sets the schema up and is gone at the end of the statement, before
    // the version is changed.
    QVERIFY(PostgresConnection(address(database), {}).open().reachable());
    QVERIFY(server.psql(database, QStringLiteral("UPDATE kibarin_schema SET version = 99")));
    PostgresConnection connection(address(database), {});
    const PostgresCheck check = connection.open();
    QCOMPARE(check.failure, PostgresFailure::NewerSchema);
    QCOMPARE(check.schemaVersion, 99);
    QVERIFY2(check.message.contains(QStringLiteral("新しい版")), qUtf8Printable(check.message));
    // The server was reached and let the user in, but a schema that is too new must still leave
    // the connection closed.
    QVERIFY(!connection.isOpen());
    // Still 99: open() must not write its own version over the newer one.
    QCOMPARE(server.value(database, QStringLiteral("SELECT version FROM kibarin_schema")),
             QStringLiteral("99"));
}

// The guiless main creates a QCoreApplication, so the test needs no display. The moc file is
// included because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_PostgresConnection)
#include "tst_PostgresConnection.moc"
