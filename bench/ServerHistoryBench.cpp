#include "Bench.h"
#include "BenchServer.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PendingJournal.h"
#include "support/PostgresServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

// The history on a local PostgreSQL server that the benchmark starts itself (durable: fsync and
// synchronous commits on): keeping one run at a run's end (200 times: median, 90th percentile and
// slowest) with 1,000,000 runs of 40 pupils already stored, and handing 1,000 runs that waited in the
// pending journal over through the program's own backend with its deadline (the time until the
// journal is empty, however many tries that takes). The million runs are made by the server itself,
// not run by run.
namespace {

constexpr int kRecordRepeats = 200;
constexpr qint64 kStored = 1'000'000;
constexpr int kQueued = 1000;

RunRecord pupilRun(qint64 i)
{
    RunRecord run;
    run.className = QStringLiteral("1年2組");
    run.user = QStringLiteral("生徒%1").arg(i % 40, 2, 10, QLatin1Char('0'));
    run.drill = i % 5 == 0 ? Drill::Word : Drill::Position;
    run.course = int(i % 8);
    run.timeMode = int(i % 3);
    run.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC).addSecs(i);
    run.ending = run.timeMode == 2 ? RunEnding::Exit : RunEnding::Timed;
    run.seconds = run.timeMode == 0 ? 30 : 60;
    run.hits = 40 + int(i % 50);
    run.misses = int(i % 7);
    run.score = run.hits - run.misses;
    for (int k = 0; k < 12; ++k)
        run.keys.count(14 + int((i + k * 3) % 34), k % 4 == 0);
    return run;
}

} // namespace

void runServerHistoryBench()
{
    int argc = 1;
    char name[] = "kibarin_bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    PostgresServer server(true);
    if (!serverRunning(server, "server_history", "bench server_history_record runs=1000000 ms=failed"))
        return;
    AppState state;
    state.ClassName = QStringLiteral("1年2組");
    HistoryStore history(state);
    const QString database = connectHistory(server, QStringLiteral("bench"), state, history);
    QElapsedTimer timer;
    timer.start();
    history.runCount(QStringLiteral("生徒00")); // sets the schema up
    const bool filled = server.psql(
        database,
        QStringLiteral(
            "INSERT INTO runs (run_uid, class_name, user_key, user_name, drill, course, time_mode, "
            "ending, started_at, seconds, hits, misses, score, key_counts) "
            "SELECT md5('bench-' || i)::uuid::text, '1年2組', convert_to('pupil' || (i % 40), 'UTF8'), "
            "'pupil' || (i % 40), "
            "i % 2, i % 8, i % 3, (i % 3 = 2)::int, "
            "to_char(timestamp '2020-01-01' + i * interval '97 seconds', 'YYYY-MM-DD\"T\"HH24:MI:SS'), "
            "CASE i % 3 WHEN 0 THEN 30 ELSE 60 END, 80, i % 7, 80 - i % 7, "
            "decode('0e0301100200120301140201160301180300', 'hex') "
            "FROM generate_series(1, %1) i; ANALYZE runs")
            .arg(kStored));
    if (!filled) {
        addSummaryLine("bench server_history_record runs=1000000 ms=failed");
        return;
    }
    std::printf("server_history: %lld runs stored in %.0f ms\n", kStored, msSince(timer));

    std::vector<double> times;
    for (int repeat = 0; repeat < kRecordRepeats; ++repeat) {
        const RunRecord run = pupilRun(repeat);
        timer.start();
        const HistoryStatus status = history.record(run);
        times.push_back(msSince(timer));
        if (status != HistoryStatus::Written) {
            std::printf("server_history: %s\n", qUtf8Printable(history.problem()));
            addSummaryLine("bench server_history_record runs=1000000 ms=failed");
            return;
        }
    }
    char line[200];
    std::snprintf(line, sizeof line, "bench server_history_record runs=%lld ms=%.2f p90_ms=%.2f max_ms=%.2f",
                  kStored, percentile(times, 0.5), percentile(times, 0.9),
                  *std::max_element(times.begin(), times.end()));
    addSummaryLine(line);

    // The runs a PC kept in its pending journal while the server was away, handed over as at the
    // next run's end.
    QTemporaryDir folder;
    state.DataDir = folder.path() + u'/';
    PendingJournal journal(state.DataDir);
    for (int i = 0; i < kQueued; ++i) {
        RunRecord run = pupilRun(kRecordRepeats + i);
        run.uid = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        if (!journal.append(run, QStringLiteral("サーバーに接続できません")).ok()) {
            addSummaryLine("bench server_history_deliver runs=1000 ms=failed");
            return;
        }
    }
    // Handed over as the program does, each try within the deadline; a batch the server takes
    // after its try gave up is acknowledged at the next try, which comes a moment later here.
    timer.start();
    bool delivered = history.deliverPending();
    int tries = 1;
    while (!delivered && timer.elapsed() < 60000) {
        QThread::msleep(100);
        delivered = history.deliverPending();
        ++tries;
    }
    const double deliverMs = msSince(timer);
    std::printf("server_history: the journal handed over in %d tries\n", tries);
    const QString stored = server.value(
        database, QStringLiteral("SELECT count(*) FROM runs WHERE run_uid LIKE '00000000-0000-4000-8000-%'"));
    std::printf("server_history: %s queued runs stored\n", qUtf8Printable(stored));
    std::snprintf(line, sizeof line, "bench server_history_deliver runs=%d ms=%.1f%s", kQueued, deliverMs,
                  delivered && stored == QString::number(kQueued) ? "" : " failed");
    addSummaryLine(line);
}
