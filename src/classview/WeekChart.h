#pragma once

#include "classview/ClassFigures.h"

class QChart;

// The chart of a class's median score per week of one drill, course and time mode: one point a
// week on a time axis, so that weeks without practice leave their gap.
namespace WeekChart {

// A new chart owned by the caller; empty axes for a choice the class did not practise.
QChart* make(const ClassChoice* choice);

} // namespace WeekChart
