#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PendingDelivery.h"
#include "history/PendingJournal.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include <memory>

#include <unistd.h>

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
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(ms))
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

// The uids of the runs kept: in the file, or waiting in the journal (a copy slowed down by a busy
// machine may find the other holding the file longer than a run's end waits).
QStringList keptUids(const QString& folder)
{
    QStringList uids = storedUids(QDir(folder).filePath(HistoryStore::kFileName));
    PendingJournal::Waiting waiting;
    PendingJournal(folder + u'/').read(waiting);
    for (const RunRecord& run : waiting.runs)
        uids.append(run.uid);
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
    void twoCopiesFindingADamagedFileSetItAsideOnce();
    void copiesRecordingAndErasingAtOnceKeepEveryRunOnce();
    void aKillWhileHandingOverLosesNothingAndDoublesNothing();
    void aLargeJournalIsHandedOverWholeWhileTheProgramGoesOn();
    void aHistorySwappedUnderACopyKeepsEveryRun_data();
    void aHistorySwappedUnderACopyKeepsEveryRun();
    void aForeignLogBesideAClosedHistoryIsNeverApplied();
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
        const QStringList stored = keptUids(dir.path());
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

void tst_HistoryCopies::twoCopiesFindingADamagedFileSetItAsideOnce()
{
    // Both find the same damaged file at once: one sets it aside, neither sets aside the new history
    // the other has started meanwhile, and both runs are in that one.
    constexpr int kRounds = 20;
    const QByteArray garbage = QByteArray("not a history\n").repeated(400);
    QStringList problems;
    for (int round = 0; round < kRounds; ++round) {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(HistoryStore::kFileName));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(garbage) == garbage.size());
        file.close();
        const QString at = QString::number(QDateTime::currentMSecsSinceEpoch() + 150);
        Copy a({QStringLiteral("first"), dir.path(), QStringLiteral("a"), at});
        Copy b({QStringLiteral("first"), dir.path(), QStringLiteral("b"), at});
        QVERIFY(a.finish(30000));
        QVERIFY(b.finish(30000));
        const QStringList acknowledged = a.acknowledged() + b.acknowledged();
        const QStringList stored = keptUids(dir.path());
        QStringList asides =
            setAside(dir.path()).filter(QRegularExpression(QStringLiteral("damaged-[0-9-]+$")));
        if (acknowledged.size() != 2 || QSet<QString>(stored.cbegin(), stored.cend()) !=
                                            QSet<QString>(acknowledged.cbegin(), acknowledged.cend()))
            problems.append(QStringLiteral("round %1: %2 acknowledged, %3 stored")
                                .arg(round)
                                .arg(acknowledged.size())
                                .arg(stored.size()));
        if (asides.size() != 1) {
            problems.append(QStringLiteral("round %1: %2 files set aside").arg(round).arg(asides.size()));
        } else {
            QFile aside(dir.filePath(asides.first()));
            QVERIFY(aside.open(QIODevice::ReadOnly));
            if (aside.readAll() != garbage)
                problems.append(
                    QStringLiteral("round %1: the file set aside is not the damaged one").arg(round));
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
}

void tst_HistoryCopies::copiesRecordingAndErasingAtOnceKeepEveryRunOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    constexpr int kLargeUser = 200000;
    constexpr int kRuns = 500;
    Copy filler({QStringLiteral("fill"), dir.path(), QStringLiteral("large"), QString::number(kLargeUser)});
    QVERIFY(filler.finish(120000));
    QCOMPARE(filler.process.exitCode(), 0);

    // Two copies recording as fast as they can while a third erases the large user; a fourth holds
    // the history for a second now and then, longer than a run's end waits.
    Copy a({QStringLiteral("record"), dir.path(), QStringLiteral("a"), QString::number(kRuns)});
    Copy b({QStringLiteral("record"), dir.path(), QStringLiteral("b"), QString::number(kRuns)});
    QTest::qWait(100);
    Copy eraser({QStringLiteral("erase"), dir.path(), QStringLiteral("large")});
    Copy holder({QStringLiteral("hold"), dir.path(), QStringLiteral("3")});
    for (Copy* copy : {&a, &b, &eraser, &holder})
        QVERIFY(copy->finish(120000));
    QCOMPARE(holder.process.exitCode(), 0);
    int waited = 0;
    for (const QString& line : a.output + b.output)
        waited += line.startsWith(u"P ") ? 1 : 0;
    // Every ask but the last gave up on a busy history; together they erased the user's runs once.
    qint64 erased = 0;
    bool gaveUpOnlyWhenBusy = !eraser.output.isEmpty();
    for (qsizetype i = 0; i < eraser.output.size(); ++i) {
        const QStringList words = eraser.output.at(i).split(u' ');
        erased += words.value(1).toLongLong();
        const QString status = words.value(2);
        const bool last = i + 1 == eraser.output.size();
        gaveUpOnlyWhenBusy = gaveUpOnlyWhenBusy && words.size() == 3 && words.value(0) == u"erased" &&
                             (last ? status == u"W" || status == u"P" : status == u"F");
    }
    QVERIFY2(gaveUpOnlyWhenBusy && erased == kLargeUser,
             qPrintable(eraser.output.join(u'\n') + eraser.errors));
    // Every run of either copy was acknowledged: written, or waiting in the journal.
    const QStringList acknowledged = a.acknowledged() + b.acknowledged();
    QVERIFY2(acknowledged.size() == 2 * kRuns, qPrintable(a.errors + b.errors));

    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    const QStringList stored = storedUids(dir.filePath(HistoryStore::kFileName));
    const qint64 waiting = history.pendingRuns();
    qInfo("%d of %lld runs waited in the journal, %lld still wait; %s", waited,
          static_cast<long long>(acknowledged.size()), static_cast<long long>(waiting),
          qPrintable(eraser.output.join(QStringLiteral(", "))));
    QCOMPARE(qint64(stored.size()) + waiting, qint64(acknowledged.size()));
    QVERIFY(history.deliverPending());
    const QStringList after = storedUids(dir.filePath(HistoryStore::kFileName));
    QCOMPARE(after.size(), acknowledged.size());
    QCOMPARE(QSet<QString>(after.cbegin(), after.cend()),
             QSet<QString>(acknowledged.cbegin(), acknowledged.cend()));
    QCOMPARE(history.runCount(QStringLiteral("a")) + history.runCount(QStringLiteral("b")),
             qint64(2 * kRuns));
    QCOMPARE(history.runCount(QStringLiteral("large")), 0);
}

void tst_HistoryCopies::aKillWhileHandingOverLosesNothingAndDoublesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppState state;
    state.DataDir = dir.path() + u'/';
    PendingJournal journal(state.DataDir);
    QStringList queued;
    QRandomGenerator random(20261221);
    constexpr int kKills = 30;
    int killedWhileRunning = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        // A few more runs wait each round, so that a kill finds the journal in every state.
        for (int i = 0; i < 40; ++i) {
            RunRecord run;
            run.user = QStringLiteral("u%1").arg(i % 3);
            run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            run.hits = run.score = int(queued.size());
            run.timeMode = 2;
            run.ending = RunEnding::Exit;
            run.seconds = 3600;
            run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(queued.size());
            QVERIFY(journal.append(run, QStringLiteral("テスト")).ok());
            queued.append(run.uid);
        }
        Copy copy({QStringLiteral("deliver"), dir.path()});
        QVERIFY(copy.process.waitForStarted());
        QTest::qWait(int(random.bounded(5, 60)));
        if (copy.process.state() == QProcess::Running) {
            ++killedWhileRunning;
            copy.process.kill(); // SIGKILL
            QVERIFY(copy.process.waitForFinished(10000));
        }
    }
    qInfo("%d of %d copies were killed while handing over", killedWhileRunning, kKills);
    QVERIFY2(killedWhileRunning > 0, "no copy was killed while handing over");
    HistoryStore history(state);
    QVERIFY(history.deliverPending());
    const QStringList stored = storedUids(dir.filePath(HistoryStore::kFileName));
    QCOMPARE(stored.size(), queued.size());
    QCOMPARE(stored, queued); // once each, in the order they ended
    QCOMPARE(history.runCount(QStringLiteral("u0")) + history.runCount(QStringLiteral("u1")) +
                 history.runCount(QStringLiteral("u2")),
             qint64(queued.size()));
}

void tst_HistoryCopies::aLargeJournalIsHandedOverWholeWhileTheProgramGoesOn()
{
    // A class PC that could not reach its history for a long time: 300,000 runs wait, some 70 MB,
    // more than any one read of the journal takes.
    constexpr int kWaiting = 300000;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    AppState state;
    state.DataDir = dir.path() + u'/';
    QSet<QString> expected;
    {
        QFile journal(state.DataDir + PendingJournal::kFileName);
        QVERIFY(journal.open(QIODevice::WriteOnly));
        QByteArray chunk;
        for (int i = 0; i < kWaiting; ++i) {
            RunRecord run;
            run.user = QStringLiteral("u%1").arg(i % 40);
            run.className = QStringLiteral("3年1組");
            run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            run.course = i % 8;
            run.startedAt = QDateTime(QDate(2026, 4, 1), QTime(8, 0)).addSecs(i * 60);
            run.seconds = 30;
            run.hits = run.score = 40 + i % 50;
            run.keys.count(26, false);
            chunk += PendingJournal::lineOf(run, QStringLiteral("サーバーに届きません"));
            expected.insert(run.uid);
            if (chunk.size() > (1 << 20) || i == kWaiting - 1) {
                QCOMPARE(journal.write(chunk), chunk.size());
                chunk.clear();
            }
        }
        QVERIFY2(journal.size() > 64 * 1024 * 1024, "the journal is larger than one read of it");
    }

    // The program starts and its window's loop runs while the runs are handed over, a batch between
    // events; another copy meanwhile records runs of its own and hands batches over too.
    HistoryStore history(state);
    QObject window;
    Copy other({QStringLiteral("record"), dir.path(), QStringLiteral("live"), QStringLiteral("300")});
    QVERIFY(other.process.waitForStarted());
    PendingDelivery::start(history, &window);
    QList<qint64> seen{history.pendingRuns()};
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] {
        // Looked at now and then: counting 70 MB of lines is not free either.
        if (++turns % 20 == 0 && seen.size() < 40)
            seen.append(history.pendingRuns());
    });
    turn.start();
    QVERIFY2(QTest::qWaitFor(
                 [&] { return other.process.state() == QProcess::NotRunning && history.pendingRuns() == 0; },
                 600000),
             qPrintable(QStringLiteral("%1 runs still wait").arg(history.pendingRuns())));
    turn.stop();
    QVERIFY(other.finish(10000));
    QVERIFY2(other.process.exitCode() == 0, qPrintable(other.errors));
    const QStringList live = other.acknowledged();
    QCOMPARE(live.size(), 300);
    // The count went down while the loop ran, batch by batch.
    QList<qint64> between;
    for (qint64 count : seen)
        if (count > 0 && count < kWaiting)
            between.append(count);
    QVERIFY2(between.size() >= 3, qPrintable(QStringLiteral("%1 turns of the loop").arg(turns)));
    QVERIFY(between.first() > between.last());

    for (const QString& uid : live)
        expected.insert(uid);
    const QStringList stored = storedUids(dir.filePath(HistoryStore::kFileName));
    QCOMPARE(stored.size(), expected.size()); // none lost, none twice
    QCOMPARE(QSet<QString>(stored.cbegin(), stored.cend()), expected);
    qint64 counted = history.runCount(QStringLiteral("live"));
    for (int u = 0; u < 40; ++u)
        counted += history.runCount(RunOwner::of(QStringLiteral("3年1組"), QStringLiteral("u%1").arg(u)));
    QCOMPARE(counted, qint64(expected.size()));
    QCOMPARE(history.keptAsideRuns(), 0);
    QVERIFY(PendingJournal(state.DataDir).isEmpty());
}

// A backup of a history with runs of its own, made and closed before the test swaps it in.
QString makeBackup(const QTemporaryDir& dir, int runs, QStringList& uids)
{
    AppState state;
    state.DataDir = dir.filePath(QStringLiteral("backup")) + u'/';
    QDir().mkpath(state.DataDir);
    {
        HistoryStore history(state);
        for (int i = 0; i < runs; ++i) {
            RunRecord run;
            run.user = QStringLiteral("backup");
            run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            run.startedAt = QDateTime(QDate(2026, 11, 1), QTime(8, 0)).addSecs(i * 60);
            run.seconds = 30;
            run.hits = run.score = 30;
            if (history.record(run) == HistoryStatus::Written)
                uids.append(run.uid);
        }
    }
    return state.DataDir + HistoryStore::kFileName;
}

bool integrityOk(const QString& file)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next() &&
                 query.value(0).toString() == QLatin1String("ok") &&
                 query.exec(QStringLiteral("SELECT count(*) FROM runs"));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return ok;
}

void tst_HistoryCopies::aHistorySwappedUnderACopyKeepsEveryRun_data()
{
    QTest::addColumn<QString>("swap");
    // Moved away and a backup copied to the path, the old log and shared memory left beside it.
    QTest::newRow("moved, restored, old log left") << QStringLiteral("log left");
    QTest::newRow("moved with its log, restored") << QStringLiteral("log moved");
    // A person: mv, a pause, cp of a backup.
    QTest::newRow("moved, a pause, restored") << QStringLiteral("pause");
    // Renamed over the path at once, as a tool replacing the file would.
    QTest::newRow("atomic replacement") << QStringLiteral("atomic");
}

void tst_HistoryCopies::aHistorySwappedUnderACopyKeepsEveryRun()
{
    QFETCH(QString, swap);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList backupUids;
    const QString backup = makeBackup(dir, 28, backupUids);
    QCOMPARE(backupUids.size(), 28);
    const QString file = dir.filePath(HistoryStore::kFileName);
    const QString moved = dir.filePath(QStringLiteral("moved.sqlite3"));

    Copy copy({QStringLiteral("record"), dir.path(), QStringLiteral("a"), QStringLiteral("120"),
               QStringLiteral("15")});
    QVERIFY(copy.process.waitForStarted());
    // Swapped once the copy has kept some runs, while it goes on keeping them.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return QFile::exists(file + QStringLiteral("-wal")) && copy.process.bytesAvailable() > 30 * 38;
        },
        20000));
    if (swap == QLatin1String("atomic")) {
        QVERIFY(QFile::copy(backup, dir.filePath(QStringLiteral("incoming"))));
        // A second name for the old file, to look at it afterwards: the rename replaces the first.
        QVERIFY(::link(qPrintable(file), qPrintable(moved)) == 0);
        QVERIFY(::rename(qPrintable(dir.filePath(QStringLiteral("incoming"))), qPrintable(file)) == 0);
    } else {
        QVERIFY(QFile::rename(file, moved));
        if (swap == QLatin1String("log moved")) {
            QVERIFY(QFile::rename(file + QStringLiteral("-wal"), moved + QStringLiteral("-wal")));
            QVERIFY(QFile::rename(file + QStringLiteral("-shm"), moved + QStringLiteral("-shm")));
        }
        if (swap == QLatin1String("pause"))
            QTest::qWait(300);
        QVERIFY(QFile::copy(backup, file));
    }
    QVERIFY(copy.finish(60000));
    QVERIFY2(copy.process.exitCode() == 0, qPrintable(copy.errors));
    const QStringList acknowledged = copy.acknowledged();
    QCOMPARE(acknowledged.size(), 120);

    // What still waits is handed over by the next start.
    AppState state;
    state.DataDir = dir.path() + u'/';
    {
        HistoryStore history(state);
        while (history.deliverSlice() == HistoryStore::Delivery::More) {
        }
        QCOMPARE(history.pendingRuns(), 0);
    }
    QVERIFY(integrityOk(file));
    QVERIFY2(integrityOk(moved), "the file moved away is still a history");
    const QStringList atPath = storedUids(file);
    const QStringList away = storedUids(moved);
    // The restored history keeps every run of its own.
    for (const QString& uid : backupUids)
        QVERIFY2(atPath.contains(uid), "a run of the restored backup is gone");
    // Every run the copy was told is kept is in one of the two files, once.
    QSet<QString> kept(away.cbegin(), away.cend());
    for (const QString& uid : atPath)
        if (!backupUids.contains(uid))
            QVERIFY2(!kept.contains(uid), "a run kept twice");
    kept.unite(QSet<QString>(atPath.cbegin(), atPath.cend()));
    for (const QString& uid : acknowledged)
        QVERIFY2(kept.contains(uid), qPrintable(QStringLiteral("acknowledged run %1 is lost").arg(uid)));
}

void tst_HistoryCopies::aForeignLogBesideAClosedHistoryIsNeverApplied()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Another history whose copy died with runs still in its log.
    const QString otherFolder = dir.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(otherFolder));
    Copy dying({QStringLiteral("record"), otherFolder, QStringLiteral("other"), QStringLiteral("100000")});
    QVERIFY(dying.process.waitForStarted());
    const QString otherFile = otherFolder + u'/' + HistoryStore::kFileName;
    QVERIFY(QTest::qWaitFor([&] { return QFileInfo(otherFile + QStringLiteral("-wal")).size() > 64 * 1024; },
                            20000));
    dying.process.kill();
    QVERIFY(dying.process.waitForFinished(10000));

    // This history, closed, with runs of its own.
    QStringList own;
    const QString backupFile = makeBackup(dir, 28, own);
    const QString folder = QFileInfo(backupFile).absolutePath();
    QVERIFY(!QFile::exists(backupFile + QStringLiteral("-wal")));
    QVERIFY(QFile::copy(otherFile + QStringLiteral("-wal"), backupFile + QStringLiteral("-wal")));
    QVERIFY(QFile::copy(otherFile + QStringLiteral("-shm"), backupFile + QStringLiteral("-shm")));

    AppState state;
    state.DataDir = folder + u'/';
    HistoryStore history(state);
    QCOMPARE(history.runCount(QStringLiteral("backup")), 28);
    QCOMPARE(history.runCount(QStringLiteral("other")), 0);
    const QStringList stored = storedUids(backupFile);
    QCOMPARE(QSet<QString>(stored.cbegin(), stored.cend()), QSet<QString>(own.cbegin(), own.cend()));
    // The log is kept, under another name, and said.
    QVERIFY(!QDir(folder).entryList({HistoryStore::kFileName + QStringLiteral("-wal.foreign-*")}).isEmpty());
    QVERIFY2(history.problem().contains(QStringLiteral("ログ")), qPrintable(history.problem()));
    // The other history still has its runs: its log was never touched.
    QVERIFY(integrityOk(otherFile));
}

QTEST_GUILESS_MAIN(tst_HistoryCopies)
#include "tst_HistoryCopies.moc"
