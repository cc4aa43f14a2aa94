#pragma once

#include "practice/DrillProfile.h"

#include <QList>

#include <cstdint>

struct AppState;
class DateTimeSource;
class MessageBoxes;
class SettingsStore;
struct SettingWrite;

// What the clock needs from the practice window around the end of a run.
class RunHost
{
public:
    virtual ~RunHost() = default;
    virtual void stopTimer() = 0;
    // Closes the practice window and opens the drill's setup dialog. The last thing a run does.
    virtual void closeRun() = 0;
};

// Counts the seconds of a run, ends it, shows the result, saves the totals and the best records.
// One clock belongs to one run: once the run has ended, ticks and a second EXIT do nothing, so a
// tick delivered while a result box is open can never end the run a second time.
class PracticeClock
{
public:
    PracticeClock(Drill drill, AppState& state, SettingsStore& settings, MessageBoxes& boxes, RunHost& host,
                  const DateTimeSource& clock);

    void LoadBestRecords();
    void ClockTick();
    void ExitRun();

    bool hasEnded() const { return m_ended; }

    static int16_t ComputeScore(int16_t hits, int16_t misses);
    QString resultText() const;
    QString exitText() const;

private:
    void EndTimedRun(TimeModeValue mode);
    // The totals and, for a new best, its record line, written as one replacement of the file.
    bool saveTotalsAndBestRecord(TimeModeValue mode);
    // The user's lifetime totals, TOTAL_HIT then TOTAL_USE.
    QList<SettingWrite> totalsWrites() const;

    const DrillProfile& m_profile;
    AppState& m_state;
    SettingsStore& m_settings;
    MessageBoxes& m_boxes;
    RunHost& m_host;
    const DateTimeSource& m_clock;
    bool m_ended = false;
};
