#include "history/HistoryStore.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A copy of the program keeping runs, as a process of its own.
struct Copy
{
    explicit Copy(const QStringList& arguments)
    {
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QStringLiteral(KIBARIN_HISTORY_COPIES_WRITER), arguments);
    }
    bool finish(int ms)
    {
        if (!process.waitForFinished(ms))
            return false;
        output = QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        errors = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit;
    }
    // The uids of the runs the copy was told are kept: written, or waiting to be.
    QStringList acknowledged() const
    {
        QStringList uids;
        for (const QString& line : output)
            if (line.startsWith(u"W ") || line.startsWith(u"P "))
                uids.append(line.mid(2));
        return uids;
    }

    QProcess process;
    QStringList output;
    QString errors;
};

// The uids in the history file, read as another program would.
QStringList storedUids(const QString& file)
{
    QStringList uids;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("look"));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT run_uid FROM runs ORDER BY id")))
                while (query.next())
                    uids.append(query.value(0).toString());
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    return uids;
}

QStringList setAside(const QString& folder)
{
    return QDir(folder).entryList({HistoryStore::kFileName + QStringLiteral(".damaged-*")}, QDir::Files);
}

} // namespace

// Copies of the program sharing one data folder, as real processes.
class tst_HistoryCopies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void twoCopiesStartingAHistoryAgreeOnOneFile();
};

void tst_HistoryCopies::twoCopiesStartingAHistoryAgreeOnOneFile()
{
    // Both copies keep their first run at the same moment in a fresh folder; before the schema was
    // made and checked in one transaction, about a third of these rounds lost a run.
    constexpr int kRounds = 40;
    int lost = 0;
    int roundsSetAside = 0;
    QStringList failures;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 150);
        Copy a({QStringLiteral("first"), dir.path(), QStringLiteral("a"), at});
        Copy b({QStringLiteral("first"), dir.path(), QStringLiteral("b"), at});
        QVERIFY(a.finish(30000));
        QVERIFY(b.finish(30000));
        const QStringList acknowledged = a.acknowledged() + b.acknowledged();
        const QStringList stored = storedUids(dir.filePath(HistoryStore::kFileName));
        for (const QString& uid : acknowledged)
            lost += stored.contains(uid) ? 0 : 1;
        lost += 2 - int(acknowledged.size());
        if (!setAside(dir.path()).isEmpty())
            ++roundsSetAside;
        if (a.process.exitCode() != 0 || b.process.exitCode() != 0)
            failures.append(a.errors + b.errors);
    }
    const QString summary =
        QStringLiteral("%1 of %2 runs lost, %3 rounds set a file aside, %4 rounds failed:\n%5")
            .arg(lost)
            .arg(2 * kRounds)
            .arg(roundsSetAside)
            .arg(failures.size())
            .arg(failures.join(u'\n').left(2000));
    QVERIFY2(lost == 0 && roundsSetAside == 0 && failures.isEmpty(), qPrintable(summary));
}

QTEST_GUILESS_MAIN(tst_HistoryCopies)
#include "tst_HistoryCopies.moc"
