// The class view on the tests' own server, set up by scripts/class-server: the teacher's role
// reads the whole class; a pupil's role sees its own runs only; a role without rights is refused
// and told so in words.
#include "classview/ClassLoader.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"
#include "support/PostgresServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kClass = QStringLiteral("1年2組");

RunRecord run(const QString& user, int day, int score)
{
    RunRecord r;
    r.className = kClass;
    r.user = user;
    r.startedAt = QDateTime(QDate(2024, 4, day), QTime(10, 0));
    r.seconds = 30;
    r.hits = score + 1;
    r.misses = 1;
    r.score = score;
    r.keys.count(26, false);
    return r;
}

// A PC of the class connected as one role.
struct As
{
    explicit As(const QString& uri)
    {
        state.ClassName = kClass;
        history.useBackend(
            std::make_unique<PostgresRunBackend>(state, PostgresAddresses::parse(uri).address));
    }
    ClassLoad load()
    {
        return ClassLoader::load(history.backend(), {kClass, QDate(2024, 4, 1), QDate(2024, 4, 30), 20}, {});
    }
    AppState state;
    HistoryStore history{state};
};

} // namespace

class tst_ClassViewServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eachRoleReadsWhatItMay();

private:
    QString uriAs(const QString& role) const;

    QTemporaryDir m_dir;
    const QString m_database = QStringLiteral("classview_%1").arg(QCoreApplication::applicationPid());
};

void tst_ClassViewServer::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // The superuser's line and one for the login roles the test makes.
    const QString pass = m_dir.filePath(QStringLiteral("pgpass"));
    QVERIFY(server.writePasswordFile(pass, QStringLiteral("role-password")));
    qputenv("PGPASSFILE", pass.toLocal8Bit());

    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/scripts/class-server"),
                 {QStringLiteral("--database"), m_database, QStringLiteral("--class"), kClass,
                  QStringLiteral("--class-role"), QStringLiteral("cv_pupil"), QStringLiteral("--teacher"),
                  QStringLiteral("cv_teacher"), QStringLiteral("--"), QStringLiteral("-h"), server.host(),
                  QStringLiteral("-p"), QString::number(server.port()), QStringLiteral("-U"),
                  server.superuser()});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAll().constData());
    QVERIFY(server.psql(QStringLiteral("postgres"),
                        QStringLiteral("ALTER ROLE cv_pupil PASSWORD 'role-password';"
                                       "ALTER ROLE cv_teacher PASSWORD 'role-password';"
                                       "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                       "'cv_stranger') THEN CREATE ROLE cv_stranger LOGIN; END IF; END $$;"
                                       "ALTER ROLE cv_stranger PASSWORD 'role-password'")));
    // The stranger may connect (the database admits only the class's groups) but has no rights on the
    // history.
    QVERIFY(server.psql(m_database,
                        QStringLiteral("GRANT CONNECT ON DATABASE %1 TO cv_stranger").arg(m_database)));
}

QString tst_ClassViewServer::uriAs(const QString& role) const
{
    const PostgresServer& server = PostgresServer::shared();
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(role, server.host())
        .arg(server.port())
        .arg(m_database);
}

void tst_ClassViewServer::eachRoleReadsWhatItMay()
{
    // Two PCs of the class share the pupils' role; a third pupil's runs come in as the superuser,
    // as another class's role would have added them.
    As pupil(uriAs(QStringLiteral("cv_pupil")));
    QCOMPARE(pupil.history.record(run(QStringLiteral("田中"), 1, 30)), HistoryStatus::Written);
    QCOMPARE(pupil.history.record(run(QStringLiteral("佐藤"), 2, 50)), HistoryStatus::Written);
    As owner(PostgresServer::shared().uri(m_database));
    QCOMPARE(owner.history.record(run(QStringLiteral("鈴木"), 3, 40)), HistoryStatus::Written);

    // The teacher reads the whole class: three pupils, the median of 30, 50 and 40 in the week of
    // 1 April.
    const ClassLoad teacher = As(uriAs(QStringLiteral("cv_teacher"))).load();
    QVERIFY2(teacher.complete(), qUtf8Printable(teacher.problem()));
    QCOMPARE(teacher.figures.pupils.size(), size_t(3));
    QCOMPARE(teacher.figures.choices.at(0).weeks.at(0).median, 40.0);

    // The pupils' role sees only the runs it added.
    const ClassLoad own = pupil.load();
    QVERIFY(own.complete());
    QCOMPARE(own.figures.runs, qint64{2});

    // A role with no rights on the history is refused, in words that say what to do.
    const ClassLoad refused = As(uriAs(QStringLiteral("cv_stranger"))).load();
    QVERIFY(!refused.complete());
    QCOMPARE(refused.result.fault, HistoryFault::Denied);
    QVERIFY2(
        refused.problem().startsWith(QStringLiteral("この接続には、クラス全体の成績を読む権限がありません。"
                                                    "先生用のデータベースユーザーで接続してください。")),
        qUtf8Printable(refused.problem()));
    QCOMPARE(refused.figures.runs, qint64{0});
}

QTEST_GUILESS_MAIN(tst_ClassViewServer)
#include "tst_ClassViewServer.moc"
