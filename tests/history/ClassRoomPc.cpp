// One PC of a computer room, started many times at once by tst_ClassRoom: it ends a number of runs
// of one pupil into the history on the server, as the practice clock hands them over.
// Arguments: the server's address, a data folder of its own, the class, the pupil, the number of
// runs, and the pause between two runs in milliseconds. It prints one line of what became of them:
// how many were written at once, how many waited in the pending journal, how many neither, and how
// many still wait after it tried to hand them over for up to 30 s.
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() != 7) {
        std::fputs("usage: kibarin_class_room_pc URL DATA-DIR CLASS PUPIL RUNS PAUSE-MS\n", stderr);
        return 2;
    }
    AppState state;
    state.DataDir = arguments.at(2) + u'/';
    state.ClassName = arguments.at(3);
    HistoryStore history(state);
    history.useBackend(
        std::make_unique<PostgresRunBackend>(state, PostgresAddresses::parse(arguments.at(1)).address));
    const int runs = arguments.at(5).toInt();
    const int pauseMs = arguments.at(6).toInt();
    int written = 0;
    int pending = 0;
    int other = 0;
    for (int i = 0; i < runs; ++i) {
        RunRecord run;
        run.user = arguments.at(4);
        run.className = state.ClassName;
        run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(i * 60);
        run.seconds = 30;
        run.hits = i + 1;
        run.misses = 1;
        run.score = i;
        run.keys.count(1 + i % 47, i % 3 == 0);
        const HistoryStatus status = history.record(run);
        (status == HistoryStatus::Written   ? written
         : status == HistoryStatus::Pending ? pending
                                            : other) += 1;
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    // What still waits is handed over before the PC is switched off, as the next start would.
    QElapsedTimer waited;
    waited.start();
    while (!history.deliverPending() && !waited.hasExpired(30000))
        QThread::msleep(200);
    std::printf("written=%d pending=%d other=%d left=%lld\n", written, pending, other, history.pendingRuns());
    if (!history.problem().isEmpty())
        std::printf("problem=%s\n", qUtf8Printable(history.problem()));
    return 0;
}
