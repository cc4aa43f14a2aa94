/*
 * Checks how the history server and the class name are put together from system-wide option files,
 * the user's options.ini and the command line. The user's file goes before the system-wide one
 * group by group, and a value chosen on the command line goes before both. The tests write the
 * files, call load or read, and compare the connection address and the class; a last test saves
 * values and reads them back.
 */
#include "options/ServerOptions.h"

#include "app/AppState.h"
#include "options/OptionsStore.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The bytes after Name are UTF-8. The literal is split before the digit 2 because a hex escape
// takes in every hex digit that follows, so the 2 would become part of the character before it.
const QByteArray kSchool = "[HistoryServer]\nUse=true\nHost=school-server\nPort=5433\nDatabase=kibarin\n"
                           "User=kibarin_pupil\nSslMode=require\n[Class]\nName=1\xE5\xB9\xB4"
                           "2\xE7\xB5\x84\n";

} // namespace

class tst_ServerOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void filesGiveTheServer_data();
    void filesGiveTheServer();
    void chosenOnTheCommandLineWins();
    void savedValuesReadBackAndHoldNoPassword();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
    QString m_system;
};

// Only the data folder is made. Neither options file exists until a test writes it, so each row
// decides which of the two are there.
void tst_ServerOptions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("data")));
    m_data = m_dir->filePath(QStringLiteral("data/"));
    m_system = m_dir->filePath(QStringLiteral("system-options.ini"));
}

void tst_ServerOptions::filesGiveTheServer_data()
{
    QTest::addColumn<QByteArray>("system"); // "<none>": no system-wide file
    QTest::addColumn<QByteArray>("user");   // "<none>": no options.ini
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("className");
    QTest::newRow("neither file: the SQLite file, no class")
        << QByteArray("<none>") << QByteArray("<none>") << ""
        << "";
    // The address is built from the separate keys: user before the @, then host, port and
    // database, with SslMode as the sslmode parameter.
    QTest::newRow("the school's file for every account")
        << kSchool << QByteArray("<none>")
        << "postgresql://kibarin_pupil@school-server:5433/kibarin?sslmode=require"
        << "1年2組";
    QTest::newRow("the user's options without these groups keep the school's")
        << kSchool << QByteArray("[Practice]\nMissSound=false\n")
        << "postgresql://kibarin_pupil@school-server:5433/kibarin?sslmode=require"
        << "1年2組";
    // The group is replaced as a whole, not key by key. The user's Use=false switches the server
    // off, so the address is empty, while the class is in another group and still comes from the
    // school.
    QTest::newRow("the user's own server group replaces the school's")
        << kSchool << QByteArray("[HistoryServer]\nUse=false\nHost=elsewhere\n") << ""
        << "1年2組";
    QTest::newRow("the user's class replaces the school's")
        << kSchool << QByteArray("[Class]\nName=3-B\n")
        << "postgresql://kibarin_pupil@school-server:5433/kibarin?sslmode=require"
        << "3-B";
    QTest::newRow("a host without the switch means the server")
        << QByteArray("<none>") << QByteArray("[HistoryServer]\nHost=db\nPort=not-a-port\n")
        << "postgresql://db"
        << "";
}

void tst_ServerOptions::filesGiveTheServer()
{
    QFETCH(QByteArray, system);
    QFETCH(QByteArray, user);
    if (system != "<none>")
        TestSupport::writeFile(m_system, system);
    if (user != "<none>")
        TestSupport::writeFile(OptionsStore::path(m_data), user);
    AppState state;
    state.DataDir = m_data;
    // The first path in the list does not exist; it has to be passed over without hiding the file
    // after it.
    ServerOptions::load(state, {m_dir->filePath(QStringLiteral("missing.ini")), m_system});
    QTEST(state.HistoryServer, "server");
    QTEST(state.ClassName, "className");
}

// The system-wide file gives a different server and class, so both results show that the chosen
// values win over a file that is really there.
void tst_ServerOptions::chosenOnTheCommandLineWins()
{
    TestSupport::writeFile(m_system, kSchool);
    AppState state;
    state.DataDir = m_data;
    state.HistoryServerChosen = QStringLiteral("postgresql://other/db");
    state.ClassNameChosen = QStringLiteral("2年1組");
    ServerOptions::load(state, {m_system});
    QCOMPARE(state.HistoryServer, QStringLiteral("postgresql://other/db"));
    QCOMPARE(state.ClassName, QStringLiteral("2年1組"));
}

// Uses a user name outside ASCII and a port other than the usual one, so neither an encoding loss
// nor a fallback to the default port could go unnoticed.
void tst_ServerOptions::savedValuesReadBackAndHoldNoPassword()
{
    ServerOptions::Values values;
    values.useServer = true;
    values.address.host = QStringLiteral("10.1.2.3");
    values.address.port = 6543;
    values.address.database = QStringLiteral("typing");
    values.address.user = QStringLiteral("先生");
    values.address.sslMode = QStringLiteral("verify-full");
    values.className = QStringLiteral("1年2組");
    QVERIFY(ServerOptions::save(m_data, values));
    // No system-wide files are given, so nothing but the saved file can supply the values.
    const ServerOptions::Values back = ServerOptions::read(m_data, {});
    QCOMPARE(back.useServer, true);
    QCOMPARE(back.address, values.address);
    QCOMPARE(back.className, values.className);
    const QByteArray file = TestSupport::readFile(OptionsStore::path(m_data));
    QVERIFY(!file.toLower().contains("password"));
}

QTEST_GUILESS_MAIN(tst_ServerOptions)
#include "tst_ServerOptions.moc"
