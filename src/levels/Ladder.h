#pragma once

#include "app/AppState.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct RunRecord;

// The ladders of levels (級): one per key family, each level passed by one 1分モード run of a named
// test that went its full time and reached a speed and an accuracy. The program's own ladder is
// levels.txt in the program folder; a school replaces it with kibarin/levels.txt in a folder of
// $XDG_CONFIG_DIRS. A level passed is kept in the practice history with the run that passed it.
namespace Levels {

// The key families, as the history keeps them.
enum class Family : int
{
    PositionWord = 0, // the position and word drills
    Romaji = 1,       // the Japanese drill in ローマ字
    Kana = 2,         // the Japanese drill in かな
};
inline constexpr int kFamilies = 3;

QString familyName(Family family);
// The family a run belongs to.
Family familyOf(Drill drill, int inputWay);

struct Level
{
    Family family = Family::PositionWord;
    int rank = 0; // 0 the lowest of its family
    QString name; // "10級", "初段"
    Drill drill = Drill::Position;
    int course = 0;   // as the history keeps it: the Japanese drill's list index × 2 + input way
    QString testName; // the row group, word list or Japanese list, as the setup dialog lists it
    int speed = 0;    // correctly typed keys a minute (kana for the Japanese drill)
    int accuracy = 0; // percent of the keys typed that were right
};

struct Ladder
{
    std::vector<Level> levels; // each family's levels lowest first

    std::vector<const Level*> family(Family family) const;
    const Level* find(Family family, const QString& name) const;
};

struct Parsed
{
    Ladder ladder;
    QString problem; // empty when the whole text was read; else the first bad line and why
    bool ok() const { return problem.isEmpty(); }
};

// Reads the ladder's text (UTF-8, one level a line, fields split by tabs, # comments).
Parsed parse(const QByteArray& text);

// The system-wide ladder files, most important first, as $XDG_CONFIG_DIRS lists their folders.
QStringList systemPaths();
// The first system-wide file that reads without fault, else the program's own; the problem of a
// file that could not be used in `problem` when asked.
Ladder load(const QString& appDir, const QStringList& systemFiles = systemPaths(),
            QString* problem = nullptr);

// A run's figures as the levels measure them: per minute of its length and percent right.
struct RunFigures
{
    int speed = 0;
    double accuracy = 0;
};
RunFigures figuresOf(const RunRecord& run);

// Whether the run is one a level counts: 1分モード, ended by its time, its full minute.
bool isTestRun(const RunRecord& run);
// Whether the run passes the level: a test run of the level's test reaching both figures.
bool passes(const Level& level, const RunRecord& run);

// The highest level of the run's family that the run passes and that ranks above `aboveRank` (-1:
// none passed yet); none when it passes nothing new.
const Level* passedBy(const Ladder& ladder, const RunRecord& run, int aboveRank = -1);

// A learner's standing in one family: the highest level passed and the one above it.
struct Standing
{
    Family family = Family::PositionWord;
    const Level* current = nullptr; // none passed yet
    const Level* next = nullptr;    // none above (the top passed)
};
// From the names of the levels passed in that family: a name the ladder does not have (an older
// or another school's ladder) counts for nothing, and a lower level passed later changes nothing.
Standing standingOf(const Ladder& ladder, Family family, const QStringList& passedNames);

// What the next level still needs, for the report: "短い文で 170かな/分・正確さ 97%".
QString needsText(const Level& level);
QString speedUnit(Family family);

} // namespace Levels
