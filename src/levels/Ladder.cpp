/*
 * Reads the table of levels from a tab-separated text file and decides which levels a finished run
 * passes. load tries the files in turn and returns the first that parse accepts whole; parse turns
 * each line into a Level, ranked from 0 within its family in file order. passes, passedBy and
 * standingOf then work on that ladder, and the last two rely on this ranking. The Level pointers
 * they return point into the ladder, which must stay alive and unchanged while they are used.
 */
#include "levels/Ladder.h"

#include "history/RunRecord.h"
#include "japanese/JapaneseList.h"
#include "practice/KeyboardModel.h"
#include "settings/FileReader.h"
#include "settings/SystemConfig.h"
#include "word/WordLists.h"

#include <QDir>

namespace Levels {

namespace {

// Far above any ladder's text; a larger file is not a ladder.
constexpr qsizetype kLadderLimit = 256 * 1024;
// Counts the levels of all families together, not of each one.
constexpr int kMaxLevels = 100;
constexpr int kMaxSpeed = 2000;

const QString kFileName = QStringLiteral("levels.txt");

std::optional<Family> familyNamed(const QString& name)
{
    // Goes by familyName, so reading and display share one set of names. The cast needs the
    // families to be numbered from 0 without gaps up to kFamilies.
    for (int family = 0; family < kFamilies; ++family)
        if (familyName(Family(family)) == name)
            return Family(family);
    return std::nullopt;
}

// The course of the test named `test` in the drill; none for a name the drill does not list. The
// registered lists are each user's own, so no level is passed on them.
std::optional<int> courseOf(Drill drill, Family family, const QString& test)
{
    switch (drill) {
    case Drill::Position:
        for (size_t course = 0; course < KeyboardModel::RowGroups.size(); ++course)
            if (KeyboardModel::RowGroups[course].listText == test)
                return int(course);
        return std::nullopt;
    case Drill::Word:
        for (const WordLists::WordListFile& list : WordLists::Table)
            if (list.listName == test && list.index != WordLists::kRegisteredList)
                return list.index;
        return std::nullopt;
    case Drill::Japanese:
        // Each list takes two course numbers, one for each input way: list 3 is course 6 in Romaji
        // and 7 in Kana.
        for (int list = 0; list < int(JapaneseList::Table.size()); ++list)
            if (JapaneseList::Table[size_t(list)].listName == test && list != JapaneseList::kRegisteredList)
                return list * 2 + (family == Family::Kana ? 1 : 0);
        return std::nullopt;
    case Drill::Coach: // its keys change with the learner: no level is tested on it
        return std::nullopt;
    }
    return std::nullopt;
}

// Drill::Coach has no name here, so a line of the table cannot ask for it.
std::optional<Drill> drillNamed(const QString& name)
{
    if (name == QStringLiteral("ポジション"))
        return Drill::Position;
    if (name == QStringLiteral("単語"))
        return Drill::Word;
    if (name == QStringLiteral("日本語"))
        return Drill::Japanese;
    return std::nullopt;
}

// Text that is not a whole number, such as "4.5" or an empty field, gives none, just like a number
// outside low..high; both bounds are allowed.
std::optional<int> numberIn(const QString& text, int low, int high)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

// These texts are also the keys in the first column of the table: changing one makes parse refuse
// files that use the old name.
QString familyName(Family family)
{
    switch (family) {
    case Family::PositionWord:
        return QStringLiteral("ポジション・単語");
    case Family::Romaji:
        return QStringLiteral("ローマ字");
    case Family::Kana:
        return QStringLiteral("かな");
    }
    return QString();
}

// The cast ties the order of Family's values to the numbers levelFamilyOf returns; change them
// together.
Family familyOf(Drill drill, int inputWay)
{
    return Family(levelFamilyOf(drill, inputWay));
}

QString speedUnit(Family family)
{
    return family == Family::PositionWord ? QStringLiteral("打/分") : QStringLiteral("かな/分");
}

// Keeps file order, which in a ladder from parse is also rising rank.
std::vector<const Level*> Ladder::family(Family family) const
{
    std::vector<const Level*> found;
    for (const Level& level : levels)
        if (level.family == family)
            found.push_back(&level);
    return found;
}

const Level* Ladder::find(Family family, const QString& name) const
{
    for (const Level& level : levels)
        if (level.family == family && level.name == name)
            return &level;
    return nullptr;
}

// All or nothing: the first bad line ends the parse with its number and reason in problem and no
// levels, so a half-read ladder is never used. A text with only blank lines and comments is
// refused too.
Parsed parse(const QByteArray& text)
{
    Parsed parsed;
    // The next free rank of each family, so lines of different families may be mixed without
    // leaving gaps in the ranks.
    std::array<int, kFamilies> ranks{};
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (int at = 0; at < lines.size(); ++at) {
        QString line = lines[at];
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        const auto bad = [&](const QString& why) {
            parsed.problem = QStringLiteral("%1 行目: %2").arg(at + 1).arg(why);
            parsed.ladder.levels.clear();
            return parsed;
        };
        // Empty fields count, so a tab at the end of a line makes a seventh field and the line is
        // refused.
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 6)
            return bad(QStringLiteral("項目が六つではありません"));
        const std::optional<Family> family = familyNamed(fields[0].trimmed());
        if (!family)
            return bad(QStringLiteral("系統「%1」はありません").arg(fields[0].trimmed()));
        const QString name = fields[1].trimmed();
        if (name.isEmpty() || name.size() > 20)
            return bad(QStringLiteral("級の名前がありません"));
        if (parsed.ladder.find(*family, name))
            return bad(QStringLiteral("級「%1」が二度あります").arg(name));
        // The Japanese drill goes with Romaji and Kana, and the other drills with PositionWord; 単語
        // under かな is refused, and so is 日本語 under ポジション・単語.
        const std::optional<Drill> drill = drillNamed(fields[2].trimmed());
        if (!drill || (*drill == Drill::Japanese) != (*family != Family::PositionWord))
            return bad(QStringLiteral("練習「%1」はこの系統にありません").arg(fields[2].trimmed()));
        const QString test = fields[3].trimmed();
        const std::optional<int> course = courseOf(*drill, *family, test);
        if (!course)
            return bad(QStringLiteral("課題「%1」はありません").arg(test));
        const std::optional<int> speed = numberIn(fields[4], 1, kMaxSpeed);
        const std::optional<int> accuracy = numberIn(fields[5], 0, 100);
        if (!speed || !accuracy)
            return bad(QStringLiteral("速さは 1～%1、正確さは 0～100 です").arg(kMaxSpeed));
        if (parsed.ladder.levels.size() >= size_t(kMaxLevels))
            return bad(QStringLiteral("級が多すぎます"));
        int& rank = ranks[size_t(*family)];
        parsed.ladder.levels.push_back(
            Level{*family, rank++, name, *drill, *course, test, *speed, *accuracy});
    }
    if (parsed.ladder.levels.empty())
        parsed.problem = QStringLiteral("級が一つもありません");
    return parsed;
}

QStringList systemPaths()
{
    return SystemConfig::paths(kFileName);
}

// The system files come before the one in appDir, and files are not merged. A missing file is
// passed over silently; an unreadable or refused one is noted and the next is tried. So problem
// can hold text even when a ladder is returned, and an empty ladder with an empty problem means
// that no file was there.
Ladder load(const QString& appDir, const QStringList& systemFiles, QString* problem)
{
    QStringList problems;
    QStringList files = systemFiles;
    files.append(QDir(appDir).filePath(kFileName));
    for (const QString& path : files) {
        const FileReader::Result file = FileReader::read(path, kLadderLimit);
        if (file.status == FileReader::Status::Missing)
            continue;
        if (!file.ok()) {
            problems.append(QStringLiteral("級の表 %1 を読めません").arg(path));
            continue;
        }
        Parsed parsed = parse(file.bytes);
        if (parsed.ok()) {
            if (problem)
                *problem = problems.join(u'\n');
            return std::move(parsed.ladder);
        }
        problems.append(QStringLiteral("級の表 %1 を使えません（%2）").arg(path, parsed.problem));
    }
    if (problem)
        *problem = problems.join(u'\n');
    return {};
}

// Speed is per minute, rounded down: 100 hits in 45 seconds give 6000 / 45 = 133. The product is
// taken in 64 bits and bounded before it is narrowed to int. Accuracy is the share of hits among
// all keys, so 47 hits and 3 misses give 94.
RunFigures figuresOf(const RunRecord& run)
{
    RunFigures figures;
    const qint64 typed = run.drill == Drill::Japanese ? run.kana : run.hits;
    if (run.seconds > 0)
        figures.speed = int(qBound(qint64{0}, typed * 60 / run.seconds, qint64{INT32_MAX}));
    const qint64 keys = qint64(run.hits) + run.misses;
    figures.accuracy = keys > 0 ? 100.0 * run.hits / double(keys) : 0.0;
    return figures;
}

// Exactly 60 seconds matters beyond the rule itself: passes compares the plain count with a speed
// per minute.
bool isTestRun(const RunRecord& run)
{
    return run.timeMode == int(TimeModeValue::Minute) && run.ending == RunEnding::Timed && run.seconds == 60;
}

bool passes(const Level& level, const RunRecord& run)
{
    if (!isTestRun(run) || run.drill != level.drill || run.course != level.course ||
        familyOf(run.drill, run.inputWay) != level.family)
        return false;
    if (run.drill == Drill::Japanese && run.listName != level.testName)
        return false;
    const qint64 typed = run.drill == Drill::Japanese ? run.kana : run.hits;
    // With 190 hits and 10 misses, an accuracy of 95 compares 19000 with 95 * 200 = 19000 and
    // passes; 189 and 11 give 18900 and fail. With no keys the comparison would be 0 >= 0, hence
    // the separate test.
    const qint64 keys = qint64(run.hits) + run.misses;
    // In whole numbers, so that exactly the threshold passes.
    return typed >= level.speed && keys > 0 && qint64(run.hits) * 100 >= qint64(level.accuracy) * keys;
}

// The last match wins, which is the highest level because the family comes in rising rank. Ranks
// start at 0, so an aboveRank of -1 considers every level; null means that no level was passed.
const Level* passedBy(const Ladder& ladder, const RunRecord& run, int aboveRank)
{
    const Level* best = nullptr;
    for (const Level* level : ladder.family(familyOf(run.drill, run.inputWay)))
        if (level->rank > aboveRank && passes(*level, run))
            best = level;
    return best;
}

// Names the ladder does not have are ignored, and order and repeats do not matter. Passing ranks 0
// and 2 makes rank 2 current and rank 3 next; rank 1 is not offered again.
Standing standingOf(const Ladder& ladder, Family family, const QStringList& passedNames)
{
    Standing standing;
    standing.family = family;
    for (const QString& name : passedNames) {
        const Level* level = ladder.find(family, name);
        if (level && (!standing.current || level->rank > standing.current->rank))
            standing.current = level;
    }
    const int above = standing.current ? standing.current->rank + 1 : 0;
    for (const Level* level : ladder.family(family))
        if (level->rank == above)
            standing.next = level;
    return standing;
}

// The closing % has no digit after it, so arg leaves it in place as the percent sign.
QString needsText(const Level& level)
{
    return QStringLiteral("%1で %2%3・正確さ %4%")
        .arg(level.testName)
        .arg(level.speed)
        .arg(speedUnit(level.family))
        .arg(level.accuracy);
}

} // namespace Levels
