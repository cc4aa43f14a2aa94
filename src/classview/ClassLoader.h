#pragma once

#include "classview/ClassFigures.h"
#include "history/HistoryResult.h"

#include <functional>

class RunBackend;
namespace Levels {
struct Ladder;
}

// What reading a class came to: the figures of the runs read, and why reading stopped short if
// it did.
struct ClassLoad
{
    ClassFigures figures;
    HistoryResult result;
    bool stopped = false; // the progress asked to stop; the figures are of the runs read till then
    HistoryResult levels; // reading the levels passed (ClassLoader::addLevels)

    bool complete() const { return !stopped && (result.ok() || result.status == HistoryStatus::NotKept); }
    // Why the figures are missing or short, in Japanese for the window; empty when they are whole.
    QString problem() const;
};

namespace ClassLoader {

// Told now and then how far the reading got: the runs taken in and the share of the query's
// days read (the runs come in the order they started), or -1 while the days have no first one.
// Returns false to stop reading.
using Progress = std::function<bool(qint64 runs, double share)>;

// Reads the class's runs a run at a time, calling progress at most every intervalMs (and never
// for a read that takes less).
ClassLoad load(RunBackend& backend, const ClassQuery& query, const Progress& progress, int intervalMs = 40);

// The class's figures from the sums the store keeps, which cost what the pupils and weeks do, not
// the runs (progress is told once, before the store is asked, and may stop the reading there), or
// read a run at a time as load does from a store that keeps none.
ClassLoad read(RunBackend& backend, const ClassQuery& query, const Progress& progress, int intervalMs = 40);

// Then the levels passed in the class by the query's last day, ranked by the ladder, for the pupils
// read (ClassLevels::add); nothing is read for a load that is not complete. A failure leaves the
// pupils without levels and is told in problem().
void addLevels(RunBackend& backend, const Levels::Ladder& ladder, ClassLoad& load);

} // namespace ClassLoader
