#include "Bench.h"
#include "BenchServer.h"

#include "app/AppState.h"
#include "classview/ClassLoader.h"
#include "history/HistoryStore.h"
#include "levels/Ladder.h"
#include "support/PostgresServer.h"

#include <QCoreApplication>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

// The class view over a class's six years in the SQLite history: 40 pupils with 1,200 runs each,
// and as many runs of another class in the same file, read and turned into the class's figures
// (the pupils' rows, the weekly medians and the weak keys over each pupil's latest 20 runs). The
// history is built in one transaction; the reading is timed five times, the file already open.
// Then 1,000,000 runs of one class (40 pupils, 25,000 runs each, the same six years), timed three
// times with the memory the reading adds. Then the same on a local PostgreSQL server started by the
// benchmark, as the teacher's PC reads a school's server.
namespace {

constexpr int kPupils = 40;
constexpr int kRunsEach = 1200;
constexpr int kRepeats = 5;
constexpr int kLevels = 10;
// A school's whole history: 25,000 runs a pupil over the same six years, one class alone.
constexpr int kLongRunsEach = 25000;
constexpr int kLongRepeats = 3;
const QString kClass = QStringLiteral("3年1組");

// The runs of pupils with runsEach runs each over six school years (3942 s apart for 1,200 each).
void fillRunOf(qint64 i, RunRecord& run, int runsEach)
{
    const qint64 total = qint64{kPupils} * runsEach;
    const bool otherClass = i >= total;
    const qint64 n = otherClass ? i - total : i;
    run.className = otherClass ? QStringLiteral("3年2組") : kClass;
    run.user = QStringLiteral("生徒%1").arg(n % kPupils + 1, 2, 10, QChar(u'0'));
    run.drill = n % 4 == 0 ? Drill::Word : Drill::Position;
    run.course = int(n / kPupils % 8);
    run.timeMode = int(n % 3);
    run.ending = run.timeMode == 2 || n % 11 == 0 ? RunEnding::Exit : RunEnding::Timed;
    // Six school years from April 2020, the runs spread evenly; UTC spares the time zone files.
    run.startedAt =
        QDateTime(QDate(2020, 4, 1), QTime(8, 0), Qt::UTC).addSecs(n * 3942 * kRunsEach / runsEach);
    run.seconds = run.timeMode == 0 ? 30 : 60;
    run.hits = 40 + int(n % 50);
    run.misses = int(n % 7);
    run.score = run.hits - run.misses;
    // Each pupil of the class passes 10級 to 1級 with its first ten runs.
    run.level =
        !otherClass && n / kPupils < kLevels ? QStringLiteral("%1級").arg(kLevels - n / kPupils) : QString();
    // Twelve keys asked two or three times each: no more than the run typed, as the server checks.
    for (int k = 0; k < 12; ++k) {
        const int key = 14 + int((n + k * 3) % 34);
        run.keys.targets[static_cast<size_t>(key)] = 2 + int((n + k) % 2);
        run.keys.misses[static_cast<size_t>(key)] = int((n * k) % 3);
    }
}

void fillRun(qint64 i, RunRecord& run)
{
    fillRunOf(i, run, kRunsEach);
}

// Resident memory of this process in kB: the peak since resetPeak(), or now.
long memoryKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

const ClassQuery kQuery{kClass, QDate(2020, 4, 1), QDate(2026, 3, 31), 20};

// The median and slowest of the readings, and the last reading's figures.
void timeLoads(RunBackend& backend, const char* where)
{
    std::vector<double> times;
    ClassLoad load;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        load = ClassLoader::read(backend, kQuery, [](qint64, double) { return true; });
        times.push_back(msSince(timer));
    }
    std::sort(times.begin(), times.end());
    // Sums that show both stores held the same runs: time practised and the keys added up.
    qint64 seconds = 0;
    qint64 asked = 0;
    for (const PupilFigures& pupil : load.figures.pupils)
        seconds += pupil.seconds;
    for (const KeyRate& key : load.figures.weak.keys)
        asked += key.targets + key.misses;
    std::printf("%s: %lld runs, %zu pupils, %zu choices, %d runs of keys, %lld s, %lld keystrokes%s%s\n",
                where, load.figures.runs, load.figures.pupils.size(), load.figures.choices.size(),
                load.figures.weak.runs, seconds, asked, load.complete() ? "" : " (incomplete) ",
                qUtf8Printable(load.problem()));
    char line[160];
    std::snprintf(line, sizeof line, "bench %s pupils=%d runs=%lld ms=%.1f max_ms=%.1f", where, kPupils,
                  load.figures.runs, times[times.size() / 2], times.back());
    addSummaryLine(line);
}

// The class's levels read and ranked after its runs (ClassLoader::addLevels), on a ladder of
// 10級 to 1級.
void timeLevels(RunBackend& backend, const char* where)
{
    QByteArray text;
    for (int level = kLevels; level >= 1; --level)
        text += QStringLiteral("ポジション・単語\t%1級\tポジション\tホームポジション\t%2\t90\n")
                    .arg(level)
                    .arg(30 + 20 * (kLevels - level))
                    .toUtf8();
    const Levels::Ladder ladder = Levels::parse(text).ladder;
    ClassLoad load = ClassLoader::load(backend, kQuery, {});
    std::vector<double> times;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        ClassLoader::addLevels(backend, ladder, load);
        times.push_back(msSince(timer));
    }
    std::sort(times.begin(), times.end());
    int passed = 0;
    for (const PupilFigures& pupil : load.figures.pupils)
        passed += pupil.levels[0].rank + 1;
    std::printf("%s: %d levels held by %zu pupils%s\n", where, passed, load.figures.pupils.size(),
                qUtf8Printable(load.problem()));
    char line[160];
    std::snprintf(line, sizeof line, "bench %s pupils=%d passes=%d ms=%.1f max_ms=%.1f", where, kPupils,
                  passed, times[times.size() / 2], times.back());
    addSummaryLine(line);
}

// The class view over 1,000,000 runs of one class in the file: the median time of the readings and
// the peak memory they added to the process.
void longHistoryBench()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    const qint64 runs = qint64{kPupils} * kLongRunsEach;
    QElapsedTimer timer;
    timer.start();
    if (history.recordAll(runs, [](qint64 i, RunRecord& run) { fillRunOf(i, run, kLongRunsEach); }) !=
        HistoryStatus::Written) {
        std::printf("class_view: could not build the long history: %s\n", qPrintable(history.problem()));
        addSummaryLine("bench class_view pupils=40 runs=1000000 ms=failed");
        return;
    }
    std::printf("class_view: %lld runs of one class built in %.0f ms, %.1f MB\n", runs, msSince(timer),
                double(QFileInfo(history.path()).size()) / 1e6);
    std::vector<double> times;
    long added = 0;
    ClassLoad load;
    for (int repeat = 0; repeat < kLongRepeats; ++repeat) {
        load = ClassLoad{};
        const long before = memoryKb("VmRSS:");
        resetPeak();
        timer.start();
        load = ClassLoader::read(history.backend(), kQuery, [](qint64, double) { return true; });
        times.push_back(msSince(timer));
        added = std::max(added, memoryKb("VmHWM:") - before);
    }
    std::sort(times.begin(), times.end());
    std::printf("class_view: %lld runs, %zu pupils, %zu choices%s\n", load.figures.runs,
                load.figures.pupils.size(), load.figures.choices.size(),
                load.complete() ? "" : " (incomplete)");
    char line[160];
    std::snprintf(line, sizeof line, "bench class_view pupils=%d runs=%lld ms=%.1f max_ms=%.1f added_mb=%.1f",
                  kPupils, load.figures.runs, times[times.size() / 2], times.back(), double(added) / 1024.0);
    addSummaryLine(line);
}

void serverBench()
{
    PostgresServer server(false);
    if (!serverRunning(server, "class_view_server", "bench class_view_server pupils=40 runs=48000 ms=failed"))
        return;
    AppState state;
    state.ClassName = kClass;
    HistoryStore history(state);
    const QString database = connectHistory(server, QStringLiteral("classview"), state, history);
    history.runCount(QStringLiteral("生徒01")); // sets the schema up
    QElapsedTimer timer;
    timer.start();
    // The same runs as the file's (fillRun): 40 pupils, six school years, the same seconds and twelve
    // keys a run; the other class as large.
    const bool filled = server.psql(
        database,
        QStringLiteral(
            "INSERT INTO runs (run_uid, class_name, user_key, user_name, drill, course, time_mode, "
            "ending, started_at, seconds, hits, misses, score, key_counts) "
            "SELECT md5('bench-' || i)::uuid::text, CASE WHEN i < %1 THEN '3年1組' ELSE '3年2組' END, "
            "convert_to('生徒' || lpad((i % 40 + 1)::text, 2, '0'), 'UTF8'), "
            "'生徒' || lpad((i % 40 + 1)::text, 2, '0'), (i % 4 = 0)::int, i / 40 % 8, i % 3, "
            "CASE WHEN i % 3 = 2 OR i % 11 = 0 THEN 1 ELSE 0 END, "
            "to_char(timestamp '2020-04-01 08:00' + (i % %1) * interval '3942 seconds', "
            "'YYYY-MM-DD\"T\"HH24:MI:SS'), CASE WHEN i % 3 = 0 THEN 30 ELSE 60 END, "
            "40 + i % 50, i % 7, 40 + i % 50 - i % 7, "
            // fillRun's twelve keys of run n = i % %1, in KeyCounts' form: the key, its
            // asks and misses (each below 128, so one byte each), keys in ascending order.
            "(SELECT decode(string_agg(lpad(to_hex(14 + (i % %1 + k * 3) % 34), 2, '0') || "
            "lpad(to_hex(2 + (i % %1 + k) % 2), 2, '0') || lpad(to_hex((i % %1 * k) % 3), 2, '0'), "
            "'' ORDER BY 14 + (i % %1 + k * 3) % 34), 'hex') FROM generate_series(0, 11) k) "
            "FROM generate_series(0, %2) i; ANALYZE runs")
            .arg(qint64{kPupils} * kRunsEach)
            .arg(2 * qint64{kPupils} * kRunsEach - 1));
    // fillRun's levels: each pupil's first ten runs pass 10級 to 1級.
    const bool passed =
        filled &&
        server.psql(database, QStringLiteral("INSERT INTO level_passes (class_name, user_key, family, "
                                             "level, run_uid) SELECT '3年1組', convert_to('生徒' || "
                                             "lpad((i % 40 + 1)::text, 2, '0'), 'UTF8'), 0, "
                                             "(%1 - i / 40) || '級', md5('bench-' || i)::uuid::text "
                                             "FROM generate_series(0, %2) i; ANALYZE level_passes")
                                  .arg(kLevels)
                                  .arg(kPupils * kLevels - 1));
    if (!filled || !passed) {
        addSummaryLine("bench class_view_server pupils=40 runs=48000 ms=failed");
        return;
    }
    std::printf("class_view_server: %lld runs of two classes stored in %.0f ms\n",
                2 * qint64{kPupils} * kRunsEach, msSince(timer));
    timeLoads(history.backend(), "class_view_server");
    timeLevels(history.backend(), "class_view_levels_server");
}

} // namespace

void runClassViewBench()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    HistoryStore history(state);
    const qint64 runs = qint64{kPupils} * kRunsEach;
    QElapsedTimer timer;
    timer.start();
    if (history.recordAll(2 * runs, fillRun) != HistoryStatus::Written) {
        std::printf("class_view: could not build the history: %s\n", qPrintable(history.problem()));
        addSummaryLine("bench class_view pupils=40 runs=48000 ms=failed");
        return;
    }
    std::printf("class_view: %lld runs of two classes built in %.0f ms, %.1f MB\n", 2 * runs, msSince(timer),
                double(QFileInfo(history.path()).size()) / 1e6);

    {
        qint64 seen = 0;
        timer.start();
        history.backend().forEachClassRun(kQuery.className, kQuery.from, kQuery.to,
                                          [&seen](const RunRecord&) {
                                              ++seen;
                                              return true;
                                          });
        std::printf("class_view: reading the %lld runs alone %.1f ms\n", seen, msSince(timer));
    }
    timeLoads(history.backend(), "class_view");
    timeLevels(history.backend(), "class_view_levels");
    longHistoryBench();

    int argc = 1;
    char name[] = "kibarin_bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);
    serverBench();
}
