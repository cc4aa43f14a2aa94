// A computer room on one server: many PCs (processes) ending runs at the same moment into one
// database, every run kept once.
#include "support/PostgresServer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class tst_ClassRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void thirtyPcsAtOnce();

private:
    // Starts the PCs all at once and waits for every one; their outputs.
    QStringList runPcs(const QString& database, int pcs, int runs, int pauseMs);

    QTemporaryDir m_dir;
};

void tst_ClassRoom::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
}

QStringList tst_ClassRoom::runPcs(const QString& database, int pcs, int runs, int pauseMs)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int pc = 0; pc < pcs; ++pc) {
        const QString folder = m_dir.filePath(QStringLiteral("%1-pc%2").arg(database).arg(pc));
        QDir().mkpath(folder);
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(KIBARIN_CLASS_ROOM_PC),
                       {PostgresServer::shared().uri(database), folder, QStringLiteral("1年2組"),
                        QStringLiteral("生徒%1").arg(pc), QString::number(runs), QString::number(pauseMs)});
        processes.push_back(std::move(process));
    }
    QStringList outputs;
    for (const auto& process : processes) {
        process->waitForFinished(120000);
        outputs.append(QString::fromUtf8(process->readAll()).trimmed());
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
        QVERIFY2(output == QLatin1String("written=50 other=0"), qUtf8Printable(output));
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
             QStringLiteral("1|1"));
}

QTEST_GUILESS_MAIN(tst_ClassRoom)
#include "tst_ClassRoom.moc"
