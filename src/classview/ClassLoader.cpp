/*
 * Reads a class's figures from a history store and puts what went wrong into words for the window.
 * read asks the store for finished sums and falls back on load, which streams the runs through a
 * ClassFiguresBuilder, when the store keeps none. Both finish by adding the store's extras to a
 * complete result. addLevels is a separate step on the ClassLoad they return, as it takes the
 * class and last day from its figures.
 */
#include "classview/ClassLoader.h"

#include "classview/ClassLevels.h"
#include "history/RunBackend.h"

#include <QElapsedTimer>

#include <algorithm>

// The order of the tests matters: a stop is told before anything else, and a failure to read
// levels is told only when the runs themselves are whole. A store that keeps no levels is no
// problem to report.
QString ClassLoad::problem() const
{
    if (stopped)
        return QStringLiteral("読み込みを中止しました。表示は途中までの練習のものです。");
    if (complete() && (levels.ok() || levels.status == HistoryStatus::NotKept))
        return {};
    if (complete())
        return QStringLiteral("級の記録を読めませんでした。級の列は空です。%1").arg(levels.problem);
    if (result.fault == HistoryFault::Denied)
        return QStringLiteral("この接続には、クラス全体の成績を読む権限がありません。"
                              "先生用のデータベースユーザーで接続してください。（%1）")
            .arg(result.problem);
    return QStringLiteral("クラスの成績を読めませんでした。%1").arg(result.problem);
}

namespace ClassLoader {

namespace {

void addExtras(RunBackend& backend, ClassLoad& load)
{
    // Erased counts are added only to a whole reading, so they never stand beside figures that
    // cover part of the runs.
    if (!load.complete())
        return;
    const ClassQuery& query = load.figures.query;
    ClassExtras extras;
    // Without them (a server gone meanwhile) the figures of the runs stand, without a count of
    // the erased runs.
    if (backend.classExtras(query.className, query.from, query.to, extras).ok())
        load.figures.addExtras(extras);
}

} // namespace

ClassLoad load(RunBackend& backend, const ClassQuery& query, const Progress& progress, int intervalMs)
{
    ClassLoad load;
    ClassFiguresBuilder builder(query);
    QElapsedTimer sinceTold;
    sinceTold.start();
    // Both end days belong to the range, hence the + 1. With either side open it stays 0, and the
    // progress is told -1.
    const qint64 days = query.from.isValid() && query.to.isValid() ? query.from.daysTo(query.to) + 1 : 0;
    load.result = backend.forEachClassRun(query.className, query.from, query.to, [&](const RunRecord& run) {
        const qint64 runs = builder.add(run);
        if (!progress || sinceTold.elapsed() < intervalMs)
            return true;
        // Restarted before the callback runs, so the time the callback takes counts towards the
        // next interval.
        sinceTold.restart();
        double share = -1;
        // Counts the days before the run's own: in a range of 10 days a run on the first gives 0
        // and one on the last 0.9. Clamping keeps a date outside the range from giving a share
        // below 0 or above 1.
        if (days > 0)
            share = std::clamp(double(query.from.daysTo(run.startedAt.date())) / double(days), 0.0, 1.0);
        if (progress(runs, share))
            return true;
        // Set here because the store's result alone need not tell a wanted stop from a normal end;
        // complete() and problem() go by this flag.
        load.stopped = true;
        return false;
    });
    // Also done after a stop or a failure, so the figures cover the runs taken in until then.
    load.figures = builder.finish();
    addExtras(backend, load);
    return load;
}

ClassLoad read(RunBackend& backend, const ClassQuery& query, const Progress& progress, int intervalMs)
{
    // Told once, before the store is asked: a window handles what came in meanwhile (a stop).
    if (progress && !progress(0, -1)) {
        ClassLoad stopped;
        stopped.stopped = true;
        // An empty builder still gives figures that carry the query, which the titles and columns
        // of the sheet are made from.
        stopped.figures = ClassFiguresBuilder(query).finish();
        return stopped;
    }
    ClassSums sums;
    const HistoryResult summed = backend.classSums(query.className, query.from, query.to,
                                                   2 * ChoiceFigures::kTrendRuns, query.keyRuns, sums);
    // Only a store without sums is read run by run. Any other failure is handed back as it is,
    // with empty figures, and not tried again the slow way.
    if (summed.status == HistoryStatus::NotKept)
        return load(backend, query, progress, intervalMs);
    ClassLoad load;
    load.result = summed;
    load.figures = summed.ok() ? ClassFigures::fromSums(query, sums) : ClassFiguresBuilder(query).finish();
    addExtras(backend, load);
    return load;
}

void addLevels(RunBackend& backend, const Levels::Ladder& ladder, ClassLoad& load)
{
    std::vector<LevelPass> passes;
    if (load.complete())
        load.levels = backend.classLevelPasses(load.figures.query.className, load.figures.query.to, passes);
    // Passes that came in before a failure are thrown away, so no pupil is shown with a level
    // taken from half a list. add is still called, because it also fills in the ladder's names.
    if (!load.levels.ok())
        passes.clear();
    ClassLevels::add(load.figures, ladder, passes);
}

} // namespace ClassLoader
