#pragma once

#include "history/HistoryStore.h"
#include "levels/Ladder.h"
#include "scores/ScoreTable.h"

#include <QChar>
#include <QDateTime>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class SettingsSnapshot;

// One run in the progress chart.
struct ProgressPoint
{
    QDateTime at;
    int score = 0;
    double average = 0; // of this run and the ones before it, up to kAverageRuns
};

// The score of each of the latest runs of one drill, course and time mode, oldest first. Only
// runs that went their full time are compared in a timed mode (a run left by EXIT is shorter);
// an unlimited run always ends by EXIT and every one of them is shown.
struct ProgressSeries
{
    static constexpr int kAverageRuns = 10;
    CourseChoice choice;
    std::vector<ProgressPoint> points;
    int bestScore = -1; // the best record of the course and mode in kibarin.ini; -1 when there is none
    QString bestWhen;   // its date and time as the score window shows them
};

struct KeyRate
{
    int key = 0;       // 1..47
    int targets = 0;   // how often the key was asked for
    int misses = 0;    // how often a wrong key was typed while it was asked for
    double rate = 0;   // misses / (targets + misses): of the keystrokes for it, the share that missed
    int timedHits = 0; // the hits whose time is known (runs kept before key times have none)
    double meanMs = 0; // their mean time, 0 when none is known
};

// One of the weakest keys at the start of the range of runs and at its end.
struct KeyChange
{
    int key = 0;
    KeyRate then; // over the older half of the range's runs
    KeyRate now;  // over the newer half
};

struct FingerRate
{
    int finger = 0; // 0 left little .. 9 right little, as the keyboard model numbers them
    int targets = 0;
    int misses = 0;
    double rate = 0;
};

// Miss rates of every key and finger over the user's latest runs.
struct WeakKeys
{
    // A key is ranked only once it was asked for this often: one miss in one try says little. A
    // key never missed is no weak key and is not ranked.
    static constexpr int kRankedFrom = 5;
    static constexpr int kWeakest = 10;

    int windowRuns = 0; // the runs asked for
    int runs = 0;       // the runs there were
    QDateTime first;
    QDateTime last;
    std::array<KeyRate, 48> keys{};  // by key index; element 0 unused
    std::vector<KeyRate> weakest;    // at most kWeakest, weakest first
    std::vector<FingerRate> fingers; // the eight fingers that type keys, left to right
    // A key's time is ranked once this many of its hits were timed.
    static constexpr int kTimedFrom = 5;
    double medianMs = 0;          // the median of the keys' mean times, 0 when no key was timed
    std::vector<KeyRate> slowest; // at most kWeakest, slowest first
    // The weakest keys then and now: the range split into its older and newer half (filled by
    // addChanges; empty with fewer than two runs).
    std::vector<KeyChange> changes;
    int halfRuns = 0;
    // Drawn shaded by time rather than by misses.
    bool bySpeed = false;
};

// The best run of one list and input way of the Japanese drill in one timed mode.
struct BestRun
{
    int hits = 0;
    int misses = 0;
    int score = 0;
    QDateTime at;
};

// The Japanese drill keeps its best records in the history, not in kibarin.ini: for each list and
// input way (course = list index * 2 + input way) the best of the runs that went their full time,
// in the 30-second and the 1-minute mode. The earliest of equal scores is the record, and a score
// of 0 sets none, as a run of the other drills only sets a record that beats the last.
struct JapaneseBest
{
    int course = 0;
    std::array<std::optional<BestRun>, 2> modes; // by time mode
};

// A learner's level (級) in one key family: the highest passed, with the run that passed it, and the
// next one.
struct LevelStanding
{
    Levels::Family family = Levels::Family::PositionWord;
    std::optional<Levels::Level> current;
    std::optional<LevelPass> pass; // the run that passed the current level
    std::optional<Levels::Level> next;
};

// Everything the report window shows and prints for one user.
struct ReportData
{
    QString user;
    std::array<ScoreTable, 4> tables{}; // views 1 to 4, as the score window reads them
    qint64 runCount = 0;
    // Every list and input way the user has a run of, in list order.
    std::vector<JapaneseBest> japaneseBests;
    ProgressSeries progress;
    // For the pages, when asked for: every drill, course and time mode the user has runs of.
    std::vector<ProgressSeries> everyProgress;
    WeakKeys weak;
    std::vector<LevelStanding> levels; // one per key family, in family order
};

namespace ReportFigures {

inline constexpr std::array<int, 3> kProgressRanges{50, 200, 1000};
inline constexpr std::array<int, 4> kKeyWindows{10, 20, 50, 100};

std::array<ScoreTable, 4> scoreTables(const SettingsSnapshot& settings, const QString& user);
ProgressSeries progress(HistoryStore& history, const SettingsSnapshot& settings, const QString& user,
                        const CourseChoice& choice, int runs);
// The series of every course and time mode of the drills that has a run, in list order.
std::vector<ProgressSeries> everyProgress(HistoryStore& history, const SettingsSnapshot& settings,
                                          const QString& user, const std::vector<Drill>& drills, int runs);
WeakKeys weakKeys(const KeyWindow& window, int windowRuns);
// The weakest keys' miss rates and times over the older and the newer half of the user's latest
// windowRuns runs, read once.
void addChanges(WeakKeys& weak, HistoryStore& history, const QString& user, int windowRuns);
// The weakest keys' figures in the two windows; halfRuns the runs of each (0: nothing to compare).
void setChanges(WeakKeys& weak, const KeyWindow& then, const KeyWindow& now, int halfRuns);
// A mean time as the report shows it ("312ms"), a dash when none is known.
QString milliseconds(const KeyRate& rate);
// The Japanese drill's best records of every list and input way the user has a run of, from one
// read of the history.
std::vector<JapaneseBest> japaneseBests(HistoryStore& history, const QString& user);
ReportData load(HistoryStore& history, const SettingsSnapshot& settings, const QString& user,
                const CourseChoice& choice, int progressRuns, int keyRuns);

// The user's level in each key family, from one read of the history's levels passed.
std::vector<LevelStanding> levels(HistoryStore& history, const Levels::Ladder& ladder, const QString& user);

// The mean of each score and up to `runs` - 1 scores before it.
std::vector<double> movingAverage(const std::vector<int>& scores, int runs);

QString drillName(Drill drill);
int courseCount(Drill drill);
QString courseName(Drill drill, int course);
QString timeModeName(int timeMode);
QString fingerName(int finger);
// The key's character as the JIS keycap shows it (the backslash key is the yen key).
QString keyCap(int key);
// "12.5%"
QString percent(double rate);

} // namespace ReportFigures
