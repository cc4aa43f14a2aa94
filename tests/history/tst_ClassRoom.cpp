// A computer room on one server: many PCs (processes) ending runs at the same moment into one
// database, every run kept once.
#include "history/PostgresConnection.h"
#include "support/PostgresServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

class tst_ClassRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void thirtyPcsAtOnce();
    void serverRestartsDuringTheLesson();

private:
    // Starts the PCs all at once and waits for every one; their outputs. meanwhile runs while they do.
    QStringList runPcs(const QString& database, int pcs, int runs, int pauseMs,
                       const std::function<void()>& meanwhile = {});

    QTemporaryDir m_dir;
};

void tst_ClassRoom::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
}

QStringList tst_ClassRoom::runPcs(const QString& database, int pcs, int runs, int pauseMs,
                                  const std::function<void()>& meanwhile)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int pc = 0; pc < pcs; ++pc) {
        const QString folder = m_dir.filePath(QStringLiteral("%1-pc%2").arg(database).arg(pc));
        QDir().mkpath(folder);
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(KIBARIN_CLASS_ROOM_PC),
                       {PostgresServer::shared().uri(database), folder, QStringLiteral("1年2組"),
                        QStringLiteral("生徒%1").arg(pc), QString::number(runs), QString::number(pauseMs)});
        processes.push_back(std::move(process));
    }
    if (meanwhile)
        meanwhile();
    QStringList outputs;
    for (const auto& process : processes) {
        process->waitForFinished(120000);
        const QString output = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0 || output.isEmpty())
            qWarning("a PC failed: %s", process->readAllStandardError().constData());
        outputs.append(output);
    }
    return outputs;
}

void tst_ClassRoom::thirtyPcsAtOnce()
{
    PostgresServer& server = PostgresServer::shared();
    // A new database: the PCs that start together also set its schema up, once.
    const QString database = server.createDatabase(QStringLiteral("room"));
    QVERIFY(!database.isEmpty());
    const QStringList outputs = runPcs(database, 30, 50, 0);
    for (const QString& output : outputs)
        QVERIFY2(output == QLatin1String("written=50 pending=0 other=0 left=0"), qUtf8Printable(output));
    QCOMPARE(server.value(database, QStringLiteral("SELECT count(*), count(DISTINCT run_uid) FROM runs")),
             QStringLiteral("1500|1500"));
    // Each pupil's 50 runs with the scores 0..49, in the order they ended.
    QCOMPARE(
        server.value(database, QStringLiteral("SELECT count(DISTINCT user_name), sum(score), min(score), "
                                              "max(score) FROM runs WHERE class_name = '1年2組'")),
        QStringLiteral("30|36750|0|49"));
    QCOMPARE(server.value(database,
                          QStringLiteral("SELECT count(*) FROM (SELECT user_key FROM runs GROUP BY user_key "
                                         "HAVING count(*) = 50 AND array_agg(score ORDER BY id) = "
                                         "(SELECT array_agg(s) FROM generate_series(0, 49) s)) full_pupils")),
             QStringLiteral("30"));
    QCOMPARE(server.value(database, QStringLiteral("SELECT count(*), max(version) FROM kibarin_schema")),
             QStringLiteral("1|%1").arg(PostgresConnection::kSchemaVersion));
}

void tst_ClassRoom::serverRestartsDuringTheLesson()
{
    PostgresServer& server = PostgresServer::shared();
    const QString database = server.createDatabase(QStringLiteral("restart"));
    QVERIFY(!database.isEmpty());
    constexpr int kPcs = 10;
    constexpr int kRuns = 50;
    bool stopped = false;
    bool started = false;
    // About two seconds of runs on every PC; the server is away for the middle of them.
    const QStringList outputs = runPcs(database, kPcs, kRuns, 40, [&] {
        QTest::qWait(500);
        stopped = server.stop();
        QTest::qWait(700);
        started = server.start();
    });
    QVERIFY(stopped);
    QVERIFY2(started, qUtf8Printable(server.problem()));
    int waited = 0;
    for (const QString& output : outputs) {
        const QStringList fields = output.split(u' ');
        QVERIFY2(fields.size() == 4 && fields[2] == QLatin1String("other=0") &&
                     fields[3] == QLatin1String("left=0"),
                 qUtf8Printable(output));
        waited += fields[1].section(u'=', 1).toInt();
    }
    // Some runs did wait: the server was away while they ended.
    QVERIFY2(waited > 0, qUtf8Printable(outputs.join(u'\n')));
    QCOMPARE(server.value(database, QStringLiteral("SELECT count(*), count(DISTINCT run_uid) FROM runs")),
             QStringLiteral("%1|%1").arg(kPcs * kRuns));
    // Every pupil's runs in the order they ended, none twice.
    QCOMPARE(server.value(database,
                          QStringLiteral("SELECT count(*) FROM (SELECT user_key FROM runs GROUP BY user_key "
                                         "HAVING array_agg(score ORDER BY id) = "
                                         "(SELECT array_agg(s) FROM generate_series(0, 49) s)) in_order")),
             QString::number(kPcs));
}

QTEST_GUILESS_MAIN(tst_ClassRoom)
#include "tst_ClassRoom.moc"
