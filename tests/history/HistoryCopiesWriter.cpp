// One copy of the program keeping runs in a shared data folder, started several at once by
// tst_HistoryCopies. Each run it ends is printed as "<status> <uid>" (W written, P pending, F failed),
// so the test knows which runs the copy was told are kept.
//   first <folder> <tag> <start ms since the epoch>    waits for the moment, then keeps one run
//   record <folder> <tag> <runs> [pause ms]            keeps runs as fast as it can, or with a pause
//                                                      after each, as a pupil would
//   fill <folder> <user> <runs>                        keeps a large history of one user in one go
//   erase <folder> <user>                              erases the user's runs, prints "erased <n> <status>"
//                                                      for each time it asks, again while the history is busy
//   deliver <folder>                                   hands the pending runs over, prints what is left
//   hold <folder> <times>                              holds the history's write lock for a second, again
//                                                      and again, as a copy importing a large file would

#include "app/AppState.h"
#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <cstdio>

namespace {

// How often an erase that found the history busy is asked for again.
constexpr int kEraseAsks = 20;

char letterOf(HistoryStatus status)
{
    switch (status) {
    case HistoryStatus::Written:
        return 'W';
    case HistoryStatus::Pending:
        return 'P';
    case HistoryStatus::NotKept:
        return 'N';
    case HistoryStatus::Failed:
        break;
    }
    return 'F';
}

RunRecord runOf(const QString& user, qint64 i)
{
    RunRecord run;
    run.user = user;
    run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    run.course = int(i % 8);
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, 0)).addSecs(i);
    run.seconds = 30;
    run.hits = 40 + int(i % 50);
    run.score = run.hits;
    run.keys.count(26, false);
    return run;
}

bool keep(HistoryStore& history, const RunRecord& run)
{
    const HistoryStatus status = history.record(run);
    std::printf("%c %s\n", letterOf(status), qPrintable(run.uid));
    std::fflush(stdout);
    if (status == HistoryStatus::Failed || status == HistoryStatus::NotKept)
        std::fprintf(stderr, "%s\n", qPrintable(history.problem()));
    return status == HistoryStatus::Written || status == HistoryStatus::Pending;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QString mode = arguments.at(1);
    AppState state;
    state.DataDir = arguments.at(2) + u'/';
    state.AppDir = state.DataDir;
    HistoryStore history(state);

    if (mode == QLatin1String("first") && arguments.size() == 5) {
        const qint64 at = arguments.at(4).toLongLong();
        while (QDateTime::currentMSecsSinceEpoch() < at)
            QThread::usleep(100);
        return keep(history, runOf(arguments.at(3), 0)) ? 0 : 1;
    }
    if (mode == QLatin1String("record") && (arguments.size() == 5 || arguments.size() == 6)) {
        const qint64 runs = arguments.at(4).toLongLong();
        const unsigned long pauseMs = arguments.size() == 6 ? arguments.at(5).toULong() : 0;
        bool all = true;
        for (qint64 i = 0; i < runs; ++i) {
            all = keep(history, runOf(arguments.at(3), i)) && all;
            if (pauseMs > 0)
                QThread::msleep(pauseMs);
        }
        return all ? 0 : 1;
    }
    if (mode == QLatin1String("fill") && arguments.size() == 5) {
        const QString user = arguments.at(3);
        const HistoryStatus status = history.recordAll(
            arguments.at(4).toLongLong(), [&](qint64 i, RunRecord& run) { run = runOf(user, i); });
        return status == HistoryStatus::Written ? 0 : 1;
    }
    if (mode == QLatin1String("erase") && arguments.size() == 4) {
        // An erase that finds the history busy longer than it waits gives up, with what it erased
        // so far gone for good; the user asks again, as this does. How often depends on how busy
        // the machine is, so the test counts what all the asks erased together.
        for (int ask = 1;; ++ask) {
            const HistoryErasure erased = history.eraseUser(arguments.at(3));
            std::printf("erased %lld %c\n", static_cast<long long>(erased.erasedRuns),
                        letterOf(erased.status));
            std::fflush(stdout);
            if (erased.status != HistoryStatus::Failed || erased.fault != HistoryFault::Busy ||
                ask == kEraseAsks)
                return erased.status == HistoryStatus::Written ? 0 : 1;
            std::fprintf(stderr, "%s\n", qPrintable(erased.problem));
        }
    }
    if (mode == QLatin1String("hold") && arguments.size() == 4) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hold"));
        db.setDatabaseName(state.DataDir + HistoryStore::kFileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            return 1;
        QSqlQuery query(db);
        for (int i = 0; i < arguments.at(3).toInt(); ++i) {
            if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
                return 1;
            QThread::msleep(1000);
            query.exec(QStringLiteral("COMMIT"));
            QThread::msleep(100);
        }
        return 0;
    }
    if (mode == QLatin1String("deliver") && arguments.size() == 3) {
        const bool all = history.deliverPending();
        std::printf("left %lld\n", static_cast<long long>(history.pendingRuns()));
        return all ? 0 : 1;
    }
    return 2;
}
