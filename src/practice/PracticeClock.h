#pragma once

#include "history/RunRecord.h"
#include "levels/Ladder.h"
#include "practice/DrillProfile.h"

#include <QDateTime>

#include <QList>

#include <cstdint>
#include <optional>

struct AppState;
class DateTimeSource;
class HistoryStore;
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
//
// The same user may practise in two copies of the program at once. So the run's end does not write
// the totals it holds in memory over the stored ones: holding the settings lock, it adds what this
// run counted (the totals now less the totals when the clock was made) to the totals as stored, and
// compares a new best with the record as stored. With one copy the stored values are the ones the
// run started from, and the file comes out as writing the totals in memory would leave it.
//
// With a history, each run that ends is also kept there (when KeepHistory is on), after the
// settings file is written and whatever the history answers.
class PracticeClock
{
public:
    PracticeClock(Drill drill, AppState& state, SettingsStore& settings, MessageBoxes& boxes, RunHost& host,
                  const DateTimeSource& clock, HistoryStore* history = nullptr);

    void LoadBestRecords();
    void ClockTick();
    void ExitRun();

    bool hasEnded() const { return m_ended; }

    static int16_t ComputeScore(int16_t hits, int16_t misses);
    QString resultText() const;
    QString exitText() const;
    // The run's hits per second over that many seconds, as the result shows it.
    QString speedText(int seconds) const;

private:
    void EndTimedRun(TimeModeValue mode);
    // Under the settings lock, as one replacement of the file: the run's counts added to the stored
    // totals and, for a timed run's end (recordMode set), its record when it beats the stored one.
    // True when a new best record was written.
    bool saveRun(std::optional<TimeModeValue> recordMode);
    // The user's lifetime totals, TOTAL_HIT then TOTAL_USE.
    QList<SettingWrite> totalsWrites() const;
    // Keeps the run in the history; the level it passed, when it passed one and was kept.
    std::optional<Levels::Level> keepInHistory(RunEnding ending, int seconds);
    // The level above the user's current one in the run's family that the run passes, if any.
    std::optional<Levels::Level> levelPassedBy(const RunRecord& run) const;

    const DrillProfile& m_profile;
    AppState& m_state;
    SettingsStore& m_settings;
    MessageBoxes& m_boxes;
    RunHost& m_host;
    const DateTimeSource& m_clock;
    HistoryStore* m_history;
    const Drill m_drill;
    const QDateTime m_startedAt;
    // The totals in memory when the run began; what the run counted is the difference.
    const int32_t m_startHits;
    const int32_t m_startUses;
    bool m_ended = false;
    int m_exitSeconds = 0; // the length of a run ended by EXIT
};
