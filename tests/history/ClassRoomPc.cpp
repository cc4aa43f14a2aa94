// One PC of a computer room, started many times at once by tst_ClassRoom: it ends a number of runs
// of one pupil into the history on the server, as the practice clock hands them over.
// Arguments: the server's address, a data folder of its own, the class, the pupil, the number of
// runs, and the pause between two runs in milliseconds. It prints one line of what became of them.
#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"

#include <QCoreApplication>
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
    int other = 0;
    for (int i = 0; i < runs; ++i) {
        RunRecord run;
        run.user = arguments.at(4);
        run.className = state.ClassName;
        run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(i * 60);
        run.seconds = 30;
        run.hits = i + 10;
        run.misses = 1;
        run.score = i;
        run.keys.count(1 + i % 47, i % 3 == 0);
        const HistoryStatus status = history.record(run);
        (status == HistoryStatus::Written ? written : other) += 1;
        if (pauseMs > 0)
            QThread::msleep(static_cast<unsigned long>(pauseMs));
    }
    std::printf("written=%d other=%d\n", written, other);
    if (!history.problem().isEmpty())
        std::printf("problem=%s\n", qUtf8Printable(history.problem()));
    return 0;
}
