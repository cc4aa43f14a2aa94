#pragma once

class PracticeView;
class RandomSource;
struct AppState;

// The counters that both drills keep the same way during a run, and what they show of them.
namespace RunCounters {

// What every run starts with: a new random sequence, the key layout of this run and no hits,
// misses, score or finger yet.
void startRun(AppState& state, RandomSource& random);

// The run's counters and the user's name and totals, as a run starts.
void showAll(PracticeView& view, const AppState& state);

// A right key: one hit more in the run and in the user's total, both shown.
void countHit(AppState& state, PracticeView& view);

// A wrong key: one miss more, shown, and a beep unless the miss sound is off.
void countMiss(AppState& state, PracticeView& view);

} // namespace RunCounters
