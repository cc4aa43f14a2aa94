#include "Bench.h"

#include "app/AppState.h"
#include "classview/ClassLoader.h"
#include "history/HistoryStore.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// The class view over a class's six years in the SQLite history: 40 pupils with 1,200 runs each,
// and as many runs of another class in the same file, read and turned into the class's figures
// (the pupils' rows, the weekly medians and the weak keys over each pupil's latest 20 runs). The
// history is built in one transaction; the reading is timed five times, the file already open.
namespace {

constexpr int kPupils = 40;
constexpr int kRunsEach = 1200;
constexpr int kRepeats = 5;
const QString kClass = QStringLiteral("3年1組");

void fillRun(qint64 i, RunRecord& run)
{
    const qint64 total = qint64{kPupils} * kRunsEach;
    const bool otherClass = i >= total;
    const qint64 n = otherClass ? i - total : i;
    run.className = otherClass ? QStringLiteral("3年2組") : kClass;
    run.user = QStringLiteral("生徒%1").arg(n % kPupils + 1, 2, 10, QChar(u'0'));
    run.drill = n % 4 == 0 ? Drill::Word : Drill::Position;
    run.course = int(n / kPupils % 8);
    run.timeMode = int(n % 3);
    run.ending = run.timeMode == 2 || n % 11 == 0 ? RunEnding::Exit : RunEnding::Timed;
    // Six school years from April 2020, the runs spread evenly; UTC spares the time zone files.
    run.startedAt = QDateTime(QDate(2020, 4, 1), QTime(8, 0), Qt::UTC).addSecs(n * 3942);
    run.seconds = run.timeMode == 0 ? 30 : 60;
    run.hits = 40 + int(n % 50);
    run.misses = int(n % 7);
    run.score = run.hits - run.misses;
    for (int k = 0; k < 12; ++k) {
        const int key = 14 + int((n + k * 3) % 34);
        run.keys.targets[static_cast<size_t>(key)] = 3 + int((n + k) % 9);
        run.keys.misses[static_cast<size_t>(key)] = int((n * k) % 3);
    }
}

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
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

    const ClassQuery query{kClass, QDate(2020, 4, 1), QDate(2026, 3, 31), 20};
    std::vector<double> times;
    ClassLoad load;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        timer.start();
        load = ClassLoader::load(history.backend(), query, [](qint64, double) { return true; });
        times.push_back(msSince(timer));
    }
    {
        qint64 seen = 0;
        timer.start();
        history.backend().forEachClassRun(query.className, query.from, query.to, [&seen](const RunRecord&) {
            ++seen;
            return true;
        });
        std::printf("class_view: of which reading the %lld runs alone %.1f ms\n", seen, msSince(timer));
    }
    std::sort(times.begin(), times.end());
    std::printf("class_view: %lld runs, %zu pupils, %zu choices, %d runs of keys%s\n", load.figures.runs,
                load.figures.pupils.size(), load.figures.choices.size(), load.figures.weak.runs,
                load.complete() ? "" : " (incomplete)");
    char line[160];
    std::snprintf(line, sizeof line, "bench class_view pupils=%d runs=%lld ms=%.1f max_ms=%.1f", kPupils,
                  load.figures.runs, times[times.size() / 2], times.back());
    addSummaryLine(line);
}
