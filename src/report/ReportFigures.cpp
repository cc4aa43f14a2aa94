/*
 * Turns a user's run history and settings into the figures of the report: score series with a
 * moving average, miss rates and times of keys and fingers, best records, levels, and the names
 * shown beside them. load() is the main path: it reads the Japanese best records first, hands them
 * to seriesOf() so that the history is not read again for them, then ranks the keys with
 * weakKeys() and compares the ranked ones with addChanges(). That order matters, since
 * addChanges() works on the ranking already made. The functions keep no results between calls;
 * what they need is passed in.
 */
#include "report/ReportFigures.h"

#include "coach/CoachSession.h"
#include "japanese/JapaneseSetup.h"
#include "practice/DrillProfile.h"
#include "practice/KeyboardModel.h"
#include "settings/RecordLine.h"
#include "settings/SettingsStore.h"
#include "word/WordLists.h"

#include <algorithm>
#include <map>

namespace ReportFigures {

namespace {

// A key is asked once and typed until it is hit, so its keystrokes are the asks and the misses:
// the rate is the share of those that missed.
double rateOf(int misses, int targets)
{
    // With 8 asks and 2 misses this is 2 / 10 = 0.2. A key without asks gets 0, which also keeps
    // the division from a zero divisor.
    return targets > 0 ? double(misses) / double(targets + misses) : 0.0;
}

// The chart's best line of a Japanese choice, from the records of the drill.
void setJapaneseBest(ProgressSeries& series, const std::vector<JapaneseBest>& bests)
{
    // The modes array has two elements and is indexed before the course is compared, so callers
    // must have checked that timeMode is 0 or 1. With no matching course or no run in that mode
    // the series keeps its bestScore of -1.
    for (const JapaneseBest& best : bests) {
        const std::optional<BestRun>& run = best.modes[static_cast<size_t>(series.choice.timeMode)];
        if (best.course == series.choice.course && run) {
            series.bestScore = run->score;
            series.bestWhen = run->at.toString(QStringLiteral("yy/MM/dd HH:mm:ss"));
        }
    }
}

// The series of the choice; a Japanese choice takes its best line from `bests` when they are
// given, else from one read of the history.
ProgressSeries seriesOf(HistoryStore& history, const SettingsSnapshot& settings, const QString& user,
                        const CourseChoice& choice, int runs, const std::vector<JapaneseBest>* bests);

} // namespace

std::array<ScoreTable, 4> scoreTables(const SettingsSnapshot& settings, const QString& user)
{
    // Views are numbered from kFirstView, so the subtraction puts the first view in element 0.
    std::array<ScoreTable, 4> tables{};
    for (int16_t view = ScoreTable::kFirstView; view <= ScoreTable::kLastView; ++view)
        tables[static_cast<size_t>(view - ScoreTable::kFirstView)] = *ScoreTable::load(settings, user, view);
    return tables;
}

// Keeps a running sum, so the cost does not grow with the width of the window. For scores 10, 20,
// 60 and runs = 2 the averages are 10, 15 and 40: at the third score the sum is 90, the 10 drops
// out and 80 is divided by 2. runs must be at least 1, as it limits the divisor. The first
// averages cover fewer scores.
std::vector<double> movingAverage(const std::vector<int>& scores, int runs)
{
    std::vector<double> averages;
    averages.reserve(scores.size());
    int64_t sum = 0;
    for (size_t i = 0; i < scores.size(); ++i) {
        sum += scores[i];
        if (i >= static_cast<size_t>(runs))
            sum -= scores[i - static_cast<size_t>(runs)];
        const auto count = std::min<size_t>(i + 1, static_cast<size_t>(runs));
        averages.push_back(double(sum) / double(count));
    }
    return averages;
}

// No best records are at hand here, so a timed Japanese choice makes seriesOf() read them from the
// history.
ProgressSeries progress(HistoryStore& history, const SettingsSnapshot& settings, const QString& user,
                        const CourseChoice& choice, int runs)
{
    return seriesOf(history, settings, user, choice, runs, nullptr);
}

namespace {

ProgressSeries seriesOf(HistoryStore& history, const SettingsSnapshot& settings, const QString& user,
                        const CourseChoice& choice, int runs, const std::vector<JapaneseBest>* bests)
{
    ProgressSeries series;
    series.choice = choice;
    // The averages start afresh at the first run fetched: the leading points average fewer than
    // kAverageRuns scores even when the user has older runs beyond the limit.
    const std::vector<RunRecord> records = history.latestRuns(user, choice, runs);
    std::vector<int> scores;
    scores.reserve(records.size());
    for (const RunRecord& run : records)
        scores.push_back(run.score);
    const std::vector<double> averages = movingAverage(scores, ProgressSeries::kAverageRuns);
    for (size_t i = 0; i < records.size(); ++i)
        series.points.push_back({records[i].startedAt, scores[i], averages[i]});

    // Returns before the settings are consulted, since this drill's records come from the history.
    // The mode check also protects the two-element array that setJapaneseBest() indexes.
    if (choice.drill == Drill::Japanese) {
        if (choice.timeMode == 0 || choice.timeMode == 1)
            setJapaneseBest(series, bests ? *bests : japaneseBests(history, user));
        return series;
    }
    // The unlimited mode keeps no best record, nor does the weak-key drill.
    if (choice.timeMode == 0 || choice.timeMode == 1) {
        const DrillProfile& profile = profileOf(choice.drill);
        // The course is checked against the profile before a record key is made from it; a choice
        // that fails leaves the series without a best line.
        if (profile.recordsInSettings && choice.course >= 0 && choice.course < profile.courseCount) {
            const auto fields = RecordLine::split(
                settings.ReadSetting(profile.recordSection(static_cast<TimeModeValue>(choice.timeMode), user),
                                     profile.recordKey(choice.course), QString()));
            // A record line that does not split, or whose score is not above 0, counts as no
            // record, so bestScore stays -1 and the chart draws no best line.
            if (fields && RecordLine::recordNumber(fields->score) > 0) {
                series.bestScore = RecordLine::recordNumber(fields->score);
                series.bestWhen = fields->dateText + u' ' + fields->timeText;
            }
        }
    }
    return series;
}

} // namespace

std::vector<ProgressSeries> everyProgress(HistoryStore& history, const SettingsSnapshot& settings,
                                          const QString& user, const std::vector<Drill>& drills, int runs)
{
    std::vector<ProgressSeries> every;
    // Filled when the first Japanese course comes up and kept for the rest of the loops, so the
    // history is read for it at most once, and not at all when the drill is not among those asked
    // for.
    std::optional<std::vector<JapaneseBest>> bests;
    for (const Drill drill : drills)
        for (int course = 0; course < courseCount(drill); ++course)
            for (int mode = 0; mode < 3; ++mode) {
                if (drill == Drill::Japanese && !bests)
                    bests = japaneseBests(history, user);
                ProgressSeries series =
                    seriesOf(history, settings, user, {drill, course, mode}, runs, bests ? &*bests : nullptr);
                // Combinations without runs are dropped here, after the query, so the result has
                // no empty series.
                if (!series.points.empty())
                    every.push_back(std::move(series));
            }
    return every;
}

// Fills the key table, the candidates for both rankings and the finger sums in one pass, then
// sorts and cuts the rankings. Until the cut, weakest and slowest hold every key that qualifies,
// and the median relies on that.
WeakKeys weakKeys(const KeyWindow& window, int windowRuns)
{
    WeakKeys weak;
    weak.windowRuns = windowRuns;
    weak.runs = window.runs;
    weak.first = window.first;
    weak.last = window.last;
    std::array<FingerRate, KeyboardModel::kFingerCount> fingers{};
    // Numbered before any counting, so that a finger whose keys were not asked for still appears
    // under its own number with zero counts.
    for (int finger = 0; finger < KeyboardModel::kFingerCount; ++finger)
        fingers[static_cast<size_t>(finger)].finger = finger;
    for (int key = 1; key <= KeyboardModel::kKeyCount; ++key) {
        const auto k = static_cast<size_t>(key);
        KeyRate& rate = weak.keys[k];
        rate = {key,
                window.keys.targets[k],
                window.keys.misses[k],
                rateOf(window.keys.misses[k], window.keys.targets[k]),
                window.keys.timedHits[k],
                window.keys.timedHits[k] > 0 ? double(window.keys.hitMs[k]) / window.keys.timedHits[k] : 0};
        // The two rankings are independent: a key that was never missed can still be among the
        // slowest, and a key with many misses but few timed hits is ranked only by misses.
        if (rate.timedHits >= WeakKeys::kTimedFrom)
            weak.slowest.push_back(rate);
        if (rate.targets >= WeakKeys::kRankedFrom && rate.misses > 0)
            weak.weakest.push_back(rate);
        // A key whose character has no finger assigned keeps its own figures but adds to no
        // finger.
        if (const auto finger = KeyboardModel::FingerOfCharacter(*KeyboardModel::KeyCharacter(key))) {
            FingerRate& sum = fingers[static_cast<size_t>(*finger)];
            sum.targets += rate.targets;
            sum.misses += rate.misses;
        }
    }
    // Weakest first; of two equal rates the key missed more often, then keyboard order.
    std::stable_sort(weak.weakest.begin(), weak.weakest.end(), [](const KeyRate& a, const KeyRate& b) {
        // A key with 5 asks and 5 misses and one with 10 and 10 both have rate 0.5; the second
        // comes first. The stable sort leaves full ties in the order of the loop above, which is
        // by key number.
        if (a.rate != b.rate)
            return a.rate > b.rate;
        return a.misses > b.misses;
    });
    // The size is tested because resize() would also lengthen a shorter list, padding it with
    // blank entries.
    if (weak.weakest.size() > static_cast<size_t>(WeakKeys::kWeakest))
        weak.weakest.resize(WeakKeys::kWeakest);
    // Taken while slowest still holds every ranked key. After the cut below it would be the median
    // of the slowest keys alone and too high.
    std::vector<double> means;
    for (const KeyRate& rate : weak.slowest)
        means.push_back(rate.meanMs);
    if (!means.empty()) {
        std::sort(means.begin(), means.end());
        const size_t half = means.size() / 2;
        // With an even count the two middle values are averaged: 100, 120, 200 and 400 give (120 +
        // 200) / 2 = 160.
        weak.medianMs = means.size() % 2 ? means[half] : (means[half - 1] + means[half]) / 2;
    }
    // Slowest first; of two equal times keyboard order.
    std::stable_sort(weak.slowest.begin(), weak.slowest.end(),
                     [](const KeyRate& a, const KeyRate& b) { return a.meanMs > b.meanMs; });
    if (weak.slowest.size() > static_cast<size_t>(WeakKeys::kWeakest))
        weak.slowest.resize(WeakKeys::kWeakest);
    for (FingerRate& finger : fingers) {
        // The thumbs type none of the keys.
        if (finger.finger == 4 || finger.finger == 5)
            continue;
        // Worked out from the summed counts, not as a mean of the key rates, so that rarely asked
        // keys do not weigh too much. Keys with 9 asks and 1 miss and with 1 ask and 1 miss give 2
        // / 12, about 0.17, where the mean of their rates would be 0.3.
        finger.rate = rateOf(finger.misses, finger.targets);
        weak.fingers.push_back(finger);
    }
    return weak;
}

// Needs weak.weakest filled by weakKeys() first, since only those keys are compared. Old changes
// are cleared before anything else, so the early return for fewer than two runs leaves none
// behind.
void addChanges(WeakKeys& weak, HistoryStore& history, const QString& user, int windowRuns)
{
    weak.changes.clear();
    weak.halfRuns = 0;
    std::vector<KeyTally> runs; // newest first
    history.forEachLatestRunKeys(user, windowRuns, [&runs](const RunRecord& run) {
        runs.push_back(run.keys);
        return true;
    });
    const size_t half = runs.size() / 2;
    if (half == 0)
        return;
    // The newest half and the oldest half; of an odd number the run in the middle is in neither.
    KeyWindow now;
    KeyWindow then;
    // Walks inwards from both ends. With five runs half is 2: now gets runs 0 and 1, then gets
    // runs 4 and 3, and run 2 is left out.
    for (size_t i = 0; i < half; ++i) {
        now.keys.addCounts(runs[i]);
        then.keys.addCounts(runs[runs.size() - 1 - i]);
    }
    // Only the key counts of the two windows are filled in. That is enough, because setChanges()
    // uses nothing but the figures per key.
    setChanges(weak, then, now, int(half));
}

void setChanges(WeakKeys& weak, const KeyWindow& then, const KeyWindow& now, int halfRuns)
{
    weak.changes.clear();
    weak.halfRuns = halfRuns;
    if (halfRuns <= 0)
        return;
    // Both halves go through weakKeys(), so their rates and times are worked out just as those of
    // the whole range are.
    const WeakKeys thenKeys = weakKeys(then, halfRuns);
    const WeakKeys nowKeys = weakKeys(now, halfRuns);
    // The changes follow the order of weakest. The halves are looked up in their full key tables,
    // not in their own rankings, so a key that ranks in neither half is still found. A key not
    // asked for in one half has targets 0 there, and its rate of 0 then means no data.
    for (const KeyRate& key : weak.weakest)
        weak.changes.push_back({key.key, thenKeys.keys[static_cast<size_t>(key.key)],
                                nowKeys.keys[static_cast<size_t>(key.key)]});
}

QString milliseconds(const KeyRate& rate)
{
    // Tests the count, not the mean, as the mean is 0 when nothing was timed. A mean of 311.6 is
    // shown as 312ms.
    return rate.timedHits > 0 ? QStringLiteral("%1ms").arg(qRound(rate.meanMs)) : QStringLiteral("—");
}

std::vector<JapaneseBest> japaneseBests(HistoryStore& history, const QString& user)
{
    std::map<int, JapaneseBest> bests;
    // The drill's runs alone, through the index of the courses: the other drills' may be a million.
    history.forEachRunFigures(user, Drill::Japanese, [&bests](const RunRecord& run) {
        // The entry is made before the run is judged, so a course whose runs set no record is
        // still listed, with both modes empty.
        JapaneseBest& best = bests[run.course];
        best.course = run.course;
        if (run.ending != RunEnding::Timed || (run.timeMode != 0 && run.timeMode != 1) || run.score <= 0)
            return true;
        // Oldest first: a later run of an equal score does not take the record.
        std::optional<BestRun>& record = best.modes[static_cast<size_t>(run.timeMode)];
        if (!record || run.score > record->score)
            record = BestRun{run.hits, run.misses, run.score, run.startedAt};
        return true;
    });
    // The map is ordered by course number, so the list is too.
    std::vector<JapaneseBest> list;
    list.reserve(bests.size());
    for (auto& [course, best] : bests)
        list.push_back(std::move(best));
    return list;
}

// Leaves everyProgress and levels of the result empty; they have their own functions. The same
// keyRuns goes to weakKeys() and addChanges(), so that the halves split the range the ranking was
// made from.
ReportData load(HistoryStore& history, const SettingsSnapshot& settings, const QString& user,
                const CourseChoice& choice, int progressRuns, int keyRuns)
{
    ReportData data;
    data.user = user;
    data.tables = scoreTables(settings, user);
    data.runCount = history.runCount(user);
    data.japaneseBests = japaneseBests(history, user);
    data.progress = seriesOf(history, settings, user, choice, progressRuns, &data.japaneseBests);
    data.weak = weakKeys(history.latestKeys(user, keyRuns), keyRuns);
    addChanges(data.weak, history, user, keyRuns);
    return data;
}

// Gives one row per key family even when no level was passed in it; current and pass then stay
// empty.
std::vector<LevelStanding> levels(HistoryStore& history, const Levels::Ladder& ladder, const QString& user)
{
    const std::vector<LevelPass> passes = history.levelPasses(user);
    std::vector<LevelStanding> standings;
    for (int family = 0; family < Levels::kFamilies; ++family) {
        QStringList names;
        for (const LevelPass& pass : passes)
            if (pass.family == family)
                names.append(pass.level);
        const Levels::Standing standing = Levels::standingOf(ladder, Levels::Family(family), names);
        LevelStanding row;
        row.family = Levels::Family(family);
        if (standing.current) {
            row.current = *standing.current;
            // Looks the current level up again by name to find its run. Should the level occur
            // more than once, the last one in the list is kept.
            for (const LevelPass& pass : passes)
                if (pass.family == family && pass.level == standing.current->name)
                    row.pass = pass;
        }
        if (standing.next)
            row.next = *standing.next;
        standings.push_back(std::move(row));
    }
    return standings;
}

QString drillName(Drill drill)
{
    if (drill == Drill::Japanese)
        return QStringLiteral("日本語入力練習");
    if (drill == Drill::Coach)
        return QStringLiteral("苦手克服練習");
    // Every drill not handled above and other than Position is named as the word drill, so a new
    // drill needs its own case here.
    return drill == Drill::Position ? QStringLiteral("ポジション練習") : QStringLiteral("単語練習");
}

int courseCount(Drill drill)
{
    // The Japanese drill's courses are its lists, each typed two ways.
    return drill == Drill::Japanese ? JapaneseSetup::courseCount() : profileOf(drill).courseCount;
}

QString courseName(Drill drill, int course)
{
    if (drill == Drill::Japanese && course >= 0 && course < courseCount(drill))
        return JapaneseSetup::courseName(course);
    // Keeps the table lookups below within bounds. An unknown course gets a name with its number
    // counted from one, so index 12 becomes コース13.
    if (course < 0 || course >= courseCount(drill))
        return QStringLiteral("コース%1").arg(course + 1);
    if (drill == Drill::Coach)
        return CoachSession::familyNames().at(course);
    const auto index = static_cast<size_t>(course);
    return drill == Drill::Position ? KeyboardModel::RowGroups[index].listText.toString()
                                    : WordLists::Table[index].listName.toString();
}

QString timeModeName(int timeMode)
{
    switch (timeMode) {
    case 0:
        return QStringLiteral("３０秒");
    case 1:
        return QStringLiteral("１分");
    // Any value other than 0 and 1 is named as the unlimited mode.
    default:
        return QStringLiteral("時間無制限");
    }
}

QString fingerName(int finger)
{
    static const std::array<QString, 10> names{QStringLiteral("左小指"),   QStringLiteral("左薬指"),
                                               QStringLiteral("左中指"),   QStringLiteral("左人差指"),
                                               QStringLiteral("左親指"),   QStringLiteral("右親指"),
                                               QStringLiteral("右人差指"), QStringLiteral("右中指"),
                                               QStringLiteral("右薬指"),   QStringLiteral("右小指")};
    // The order of the names is the finger numbering itself, 0 at the left little finger to 9 at
    // the right; any other number gives an empty string.
    return finger >= 0 && finger < 10 ? names[static_cast<size_t>(finger)] : QString();
}

QString keyCap(int key)
{
    const auto character = KeyboardModel::KeyCharacter(key);
    if (!character)
        return QString();
    // The keyboard model uses a backslash for this key, so the yen sign (U+00A5) is put in for
    // display only. A number without a character has already given an empty string.
    return *character == u'\\' ? QString(QChar(0x00A5)) : QString(*character);
}

QString percent(double rate)
{
    // One decimal is kept for round shares too: 0.2 gives 20.0%.
    return QString::number(rate * 100.0, 'f', 1) + u'%';
}

} // namespace ReportFigures
