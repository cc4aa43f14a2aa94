#include "Bench.h"
#include "BenchServices.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/BusyCursor.h"
#include "look/JapaneseFont.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "history/HistoryStore.h"
#include "history/PendingJournal.h"
#include "practice/DateTimeSource.h"
#include "practice/MonotonicClock.h"
#include "report/ReportFigures.h"
#include "report/ReportPages.h"
#include "report/ReportSheet.h"
#include "report/Treport.h"
#include "settings/SettingsStore.h"
#include "users/UserRegistry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <vector>

// The practice history as it grows: keeping one run (200 times; the median, 90th percentile and
// slowest) at the end of a practice run with 100, 10,000 and 1,000,000 runs already kept (the
// history file is written to disk on every run, so this is what the end of a run waits for), and
// 1,000 runs of the pending journal handed over to a history of 10,000, and 100,000 waiting runs
// handed over batch by batch. Then, on a user with 1,000,000 runs: the report window opened
// (report_open: made, its figures read, shown), its PDF made from the history with every drill's
// chart (report_pdf) and its CSV of every run streamed to a file (report_csv). The large histories
// are built in one transaction each, not run by run.
namespace {

constexpr int kRecordRepeats = 200;
const QString kUser = QStringLiteral("生徒00001");

// A learner's run: both drills, every course and mode, about a dozen keys asked for.
void fillRun(qint64 i, RunRecord& run)
{
    run.user = kUser;
    run.drill = i % 5 == 0 ? Drill::Word : Drill::Position;
    run.course = int(i % 8);
    run.timeMode = int(i % 3);
    run.ending = run.timeMode == 2 ? RunEnding::Exit : RunEnding::Timed;
    // In UTC: a local time would ask the time zone files for every one of a million runs.
    run.startedAt = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i * 97);
    run.seconds = run.timeMode == 0 ? 30 : 60;
    // More keys typed than the dozen keys below were asked for, as in any real run.
    run.hits = 140 + int(i % 50);
    run.misses = int(i % 7);
    run.score = run.hits - run.misses;
    for (int k = 0; k < 12; ++k) {
        const int key = 14 + int((i + k * 3) % 34);
        run.keys.targets[static_cast<size_t>(key)] = 3 + int((i + k) % 9);
        run.keys.misses[static_cast<size_t>(key)] = int((i * k) % 3);
    }
}

} // namespace

void runHistoryBench()
{
    const BenchApplication application;
    JapaneseFont::install();

    for (const qint64 size : {qint64{100}, qint64{10'000}, qint64{1'000'000}}) {
        QTemporaryDir dir;
        AppState state;
        state.DataDir = dir.path() + u'/';
        state.AppDir = state.DataDir;
        state.SettingsPath = state.DataDir + QStringLiteral("kibarin.ini");
        HistoryStore history(state);
        QElapsedTimer timer;
        if (size == 100) {
            // The very first run also makes the file.
            RunRecord first;
            fillRun(0, first);
            timer.start();
            history.record(first);
            std::printf("history: the first run, into a new file, in %.1f ms\n", msSince(timer));
        }
        timer.start();
        if (history.recordAll(size, fillRun) != HistoryStatus::Written) {
            std::printf("history: could not build %lld runs: %s\n", size, qPrintable(history.problem()));
            addSummaryLine("bench history_record runs=" + std::to_string(size) + " ms=failed");
            continue;
        }
        std::printf("history: %lld runs built in %.0f ms, %.1f MB\n", size, msSince(timer),
                    double(QFileInfo(history.path()).size() +
                           QFileInfo(history.path() + QStringLiteral("-wal")).size()) /
                        1e6);

        std::vector<double> times;
        for (int repeat = 0; repeat < kRecordRepeats; ++repeat) {
            RunRecord run;
            fillRun(size + repeat, run);
            timer.start();
            history.record(run);
            times.push_back(msSince(timer));
        }
        char line[160];
        std::snprintf(line, sizeof line, "bench history_record runs=%lld ms=%.2f p90_ms=%.2f max_ms=%.2f",
                      size, percentile(times, 0.5), percentile(times, 0.9),
                      *std::max_element(times.begin(), times.end()));
        addSummaryLine(line);
        if (size == 10'000) {
            // A thousand runs that waited in the pending journal, handed over at once.
            PendingJournal journal(state.DataDir);
            for (int i = 0; i < 1000; ++i) {
                RunRecord run;
                fillRun(size + kRecordRepeats + i, run);
                run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                journal.append(run, QStringLiteral("bench"));
            }
            timer.start();
            const bool delivered = history.deliverPending();
            std::snprintf(line, sizeof line, "bench history_deliver runs=1000 ms=%.1f%s", msSince(timer),
                          delivered ? "" : " failed");
            addSummaryLine(line);

            // A class PC that could not reach its history for weeks: 100,000 waiting runs (some
            // 45 MB), handed over batch by batch as the program does between events; the longest
            // batch is what a window waits for at most.
            {
                QFile file(journal.path());
                file.open(QIODevice::Append);
                QByteArray chunk;
                for (int i = 0; i < 100'000; ++i) {
                    RunRecord run;
                    fillRun(2'000'000 + i, run);
                    run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
                    chunk += PendingJournal::lineOf(run, QStringLiteral("bench"));
                    if (chunk.size() > (1 << 20)) {
                        file.write(chunk);
                        chunk.clear();
                    }
                }
                file.write(chunk);
            }
            QElapsedTimer slice;
            double longest = 0;
            int slices = 0;
            timer.start();
            HistoryStore::Delivery step = HistoryStore::Delivery::More;
            while (step == HistoryStore::Delivery::More) {
                slice.start();
                step = history.deliverSlice();
                longest = std::max(longest, msSince(slice));
                ++slices;
            }
            std::snprintf(
                line, sizeof line,
                "bench history_deliver_large runs=100000 ms=%.0f batches=%d longest_batch_ms=%.1f%s",
                msSince(timer), slices, longest,
                step == HistoryStore::Delivery::Done && history.pendingRuns() == 0 ? "" : " failed");
            addSummaryLine(line);
        }
        if (size != 1'000'000)
            continue;

        // The report window on the user with the whole history.
        SettingsStore settings(state.SettingsPath);
        settings.SeedSettingsFile();
        state.CurrentUser = kUser;
        UserRegistry registry(state, settings);
        registry.SeedUserRecords();
        registry.AppendUserName(kUser);
        QuietServices quiet;
        AppServices services = quiet.with(state, settings, history);
        history.runCount(kUser); // the file is open already when the menu item is chosen
        timer.start();
        auto* window = new Treport(services);
        window->show();
        QApplication::processEvents();
        const double openMs = msSince(timer);
        std::printf("report_open: %lld runs, %zu in the chart, %d runs of keys\n", window->data().runCount,
                    window->data().progress.points.size(), window->data().weak.runs);
        std::snprintf(line, sizeof line, "bench report_open runs=%lld ms=%.1f", size, openMs);
        addSummaryLine(line);
        timer.start();
        ReportFigures::load(history, settings.snapshot(), kUser, CourseChoice{}, 200, 20);
        std::printf("report_open: of which the figures, read again, %.1f ms\n", msSince(timer));

        // The PDF as "PDF ファイルに出力" makes it with every drill's chart: the figures read from the
        // history, each drill's progress read from it too, the sheet and its pages.
        timer.start();
        ReportData printed =
            ReportFigures::load(history, settings.snapshot(), kUser, CourseChoice{}, 200, 20);
        printed.everyProgress = ReportFigures::everyProgress(
            history, settings.snapshot(), kUser, {Drill::Position, Drill::Word, Drill::Japanese}, 200);
        const double readMs = msSince(timer);
        const QByteArray pdf = ReportPages::pdf(ReportSheet::of(printed), quiet.clock.now());
        std::printf("report_pdf: %zu charts, of which reading the history %.1f ms\n",
                    printed.everyProgress.size(), readMs);
        std::snprintf(line, sizeof line, "bench report_pdf runs=%lld ms=%.1f bytes=%lld", size,
                      msSince(timer), qint64(pdf.size()));
        addSummaryLine(line);

        // The CSV of the whole history, as CSV出力 writes it: streamed to the file.
        const QString csvPath = state.DataDir + QStringLiteral("report.csv");
        timer.start();
        const bool csvWritten = window->saveCsvTo(csvPath, CsvEncoding::Utf8WithBom);
        const double csvMs = msSince(timer);
        std::printf("report_csv: %s, %.1f MB\n", csvWritten ? "written" : "NOT written",
                    double(QFileInfo(csvPath).size()) / 1e6);
        if (csvWritten)
            std::snprintf(line, sizeof line, "bench report_csv runs=%lld ms=%.0f", size, csvMs);
        else
            std::snprintf(line, sizeof line, "bench report_csv runs=%lld ms=failed", size);
        addSummaryLine(line);
        timer.start();
        qint64 read = 0;
        history.forEachRunFigures(kUser, [&read](const RunRecord&) { return ++read > 0; });
        std::printf("report_csv: of which reading the history %.0f ms\n", msSince(timer));
        timer.start();
        history.forEachRun(kUser, [&read](const RunRecord&) { ++read; });
        std::printf("report_csv: reading every field of the runs instead %.0f ms\n", msSince(timer));
        delete window;
    }
}
