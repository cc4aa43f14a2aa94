#pragma once

#include "report/ReportFigures.h"

class QChart;

// The chart of a progress series: the score of each run, its moving average and the best record
// as a line across, runs numbered oldest first.
namespace ProgressChart {

// A new chart owned by the caller.
QChart* make(const ProgressSeries& series);

} // namespace ProgressChart
