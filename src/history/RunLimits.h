#pragma once

#include "history/RunRecord.h"

#include <QString>

// The ranges a run the program makes can have. Every run is checked against them before the
// history stores it or the journal hands it over: a run outside them (a line edited by hand, or
// damaged with its checksum made again) is kept aside, never stored. The server's CHECK
// constraints hold the same rules.
namespace RunLimits {

inline constexpr int kPositionCourses = 8;
inline constexpr int kWordCourses = 9;
inline constexpr int kCoachCourses = 4; // the weak-key drill's: keys, ローマ字, かな, words
// The unlimited mode's longest run: the practice clock counts no further.
inline constexpr int kMostUnlimitedSeconds = 7 * 24 * 60 * 60;
inline constexpr int kMostCount = 32767; // the run's 16-bit counters stop there
inline constexpr int kKeysPerSecond = 20;
inline constexpr int kMostListCharacters = 100;
// The registration cuts a name to this many characters (UserRegistry::kNameLimit).
inline constexpr int kMostUserCharacters = 255;
inline constexpr int kMostClassCharacters = 64;
inline constexpr int kMostLevelCharacters = 20; // a level's name: 10級, 初段
inline constexpr int kFirstYear = 2000;
inline constexpr int kLastYear = 2200;

// The Japanese drill's courses: two input ways for each of its lists.
int japaneseCourses();

// The first rule the run breaks, in Japanese; empty for a run the program can make.
QString brokenRule(const RunRecord& run);

// The characters of a text, a pair of surrogates counted once.
qsizetype characters(const QString& text);
// The first `most` characters of a text, a pair of surrogates never cut in half.
QString leftCharacters(const QString& text, qsizetype most);

} // namespace RunLimits
