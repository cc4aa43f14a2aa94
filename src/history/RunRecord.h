#pragma once

#include "app/AppState.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>

// How a run ended: its time ran out (the only end that can set a best record) or EXIT was pressed.
enum class RunEnding : int
{
    Timed = 0,
    Exit = 1
};

// One run as the history keeps it. timeMode is a TimeModeValue; the key counts are those of the keyboard
// model's keys 1..48 (the finger of each key follows from the key; 48, the ろ key, is asked for in
// かな input only).
struct RunRecord
{
    qint64 id = 0; // given by the history; 0 before the run is kept
    QString uid;   // a random UUID given when the run ends, the same wherever the run is kept
    QString user;
    Drill drill = Drill::Position;
    int course = 0;
    QString listName;  // the Japanese drill's list; empty for the other drills
    int inputWay = 0;  // the Japanese drill's input: 0 romaji, 1 kana
    QString className; // the class the PC is set to; empty when none is
    int timeMode = 0;
    RunEnding ending = RunEnding::Timed;
    QDateTime startedAt;
    int seconds = 0;
    int hits = 0;
    int misses = 0;
    int score = 0;
    KeyTally keys;
    int kana = 0;          // the Japanese drill: the kana typed in full (its speed); 0 for the other drills
    QString level;         // the level (級) of the run's key family this run passed; empty when none
    bool keysTimed = true; // false for a run kept before key times were (its times are NULL)
};

// The key family of a run, as the levels (級) and the history number them: 0 the position and word
// drills, 1 the Japanese drill in ローマ字, 2 in かな.
constexpr int levelFamilyOf(Drill drill, int inputWay)
{
    return drill != Drill::Japanese ? 0 : inputWay == 1 ? 2 : 1;
}

// The key counts as the history stores them: for every key asked for at least once, its index as
// one byte, then the two counts as unsigned LEB128 numbers. About 40 bytes for a position run.
namespace KeyCounts {
QByteArray encode(const KeyTally& tally);
// Adds the counts in bytes to tally; bytes that do not decode (a damaged row) add nothing past
// the damage.
void addTo(KeyTally& tally, const QByteArray& bytes);
} // namespace KeyCounts

// The key times as the history stores them, beside the key counts: for every key with a timed hit, its
// index as one byte, then the number of timed hits and their summed milliseconds as unsigned LEB128
// numbers. A run kept before times were kept has none (NULL): nothing is added.
namespace KeyTimes {
QByteArray encode(const KeyTally& tally);
void addTo(KeyTally& tally, const QByteArray& bytes);
// The longest encoding: every key with two five-byte numbers.
inline constexpr int kMaxBytes = KeyTally::kKeys * 11;
} // namespace KeyTimes
