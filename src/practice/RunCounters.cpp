/*
 * Keeps a run's tallies in the shared AppState and hands changed counts to the view at once.
 * startRun clears the run's own part, so showAll must follow it to show zeros.
 */
#include "practice/RunCounters.h"

#include "app/AppState.h"
#include "practice/KeyboardModel.h"
#include "practice/PracticeView.h"
#include "practice/RandomSource.h"

#include <limits>

namespace RunCounters {

namespace {

// An unlimited run can pass the 16-bit counters' range; they stop at the top instead of wrapping.
template <typename Counter> void countOne(Counter& counter)
{
    // Tested before adding: a 16-bit count of 32767 stays 32767 instead of turning negative.
    if (counter < std::numeric_limits<Counter>::max())
        ++counter;
}

} // namespace

void startRun(AppState& state, RandomSource& random)
{
    random.seedFromClock();
    state.KeyLayout = KeyboardModel::KeyLayout.toString();
    // TotalHits and TotalUses are not cleared, as they span runs; PracticeWindow::load counts this
    // run in TotalUses before it calls the engine's start.
    state.HitCount = 0;
    state.MissCount = 0;
    state.Score = 0;
    state.FingerNo = 0;
    state.RunKeys = KeyTally{};
    state.RunKana = 0;
}

void showAll(PracticeView& view, const AppState& state)
{
    view.showHits(state.HitCount);
    view.showMisses(state.MissCount);
    view.showTotalHits(state.TotalHits);
    view.showTotalUses(state.TotalUses);
    view.showUser(state.CurrentUser);
}

void countHit(AppState& state, PracticeView& view)
{
    countOne(state.HitCount);
    // Capped separately, so the total can still grow once HitCount has stopped.
    countOne(state.TotalHits);
    view.showHits(state.HitCount);
    view.showTotalHits(state.TotalHits);
}

void countMiss(AppState& state, PracticeView& view)
{
    countOne(state.MissCount);
    view.showMisses(state.MissCount);
    if (state.MissSound)
        view.beep();
}

} // namespace RunCounters
