/*
 * Turns a class's practice runs into one row per pupil, class totals per drill, course and time
 * mode with weekly medians, and the class's weak keys. The figures arrive by one of two paths:
 * ClassFiguresBuilder takes runs singly through add and condenses them in finish, while
 * ClassFigures::fromSums assembles the same structure from totals summed beforehand. A change to
 * how a figure is worked out therefore has to be made on both paths. The calls on a builder end
 * with finish, which moves the gathered pupils out. What the store knows about erased runs is
 * merged in afterwards by addExtras, which looks for rows that are already there.
 */
#include "classview/ClassFigures.h"

#include "settings/Cp932.h"

#include <algorithm>
#include <numeric>

namespace {

// Earlier first: by start, then by the order the history kept them in.
template <class Run> bool earlier(const Run& a, const Run& b)
{
    // Works on Scored and Keys alike, as both carry at and id. Without the id, two runs started at
    // the same moment would have no order, and which one is the latest would depend on how they
    // were handed in.
    if (a.at != b.at)
        return a.at < b.at;
    return a.id < b.id;
}

// Time mode 2 lets a run through whatever its ending; in the other modes the run has to have ended
// as Timed. A run that fails this still counts in the pupil's runs, time and misses, but not in
// best, latest, trend or the weekly medians.
bool comparable(const RunRecord& run)
{
    return run.timeMode == 2 || run.ending == RunEnding::Timed;
}

// The qint64 start value makes the whole sum run in 64 bits, so many int scores can't overflow it.
// The range must not be empty, since its length is the divisor; the callers pass kTrendRuns
// elements.
double mean(const int* first, const int* last)
{
    return double(std::accumulate(first, last, qint64{0})) / double(last - first);
}

// Takes its own copy because it has to sort it. The list must not be empty, or middle - 1 would
// wrap around. For 1, 2, 3, 10 middle is 2 and the result is (2 + 3) / 2 = 2.5; for 1, 2, 10 it is
// 2.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Qt numbers the days from Monday 1 to Sunday 7, so a Wednesday goes back two days and a Sunday
// six, into the week that began before it. An invalid date stays invalid.
QDate mondayOf(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

} // namespace

// The pointer leads into choices and holds only until that vector is changed or the row is moved.
const ChoiceFigures* PupilFigures::find(const CourseChoice& choice) const
{
    for (const ChoiceFigures& figures : choices) {
        if (figures.choice.drill == choice.drill && figures.choice.course == choice.course &&
            figures.choice.timeMode == choice.timeMode)
            return &figures;
    }
    return nullptr;
}

const ClassChoice* ClassFigures::mostPractised() const
{
    const ClassChoice* most = nullptr;
    for (const ClassChoice& choice : choices) {
        // Strictly greater, so of two choices with 40 runs each the one that comes first in the
        // list is kept.
        if (!most || choice.runs > most->runs)
            most = &choice;
    }
    return most;
}

const ClassChoice* ClassFigures::find(const CourseChoice& wanted) const
{
    for (const ClassChoice& choice : choices) {
        if (choice.choice.drill == wanted.drill && choice.choice.course == wanted.course &&
            choice.choice.timeMode == wanted.timeMode)
            return &choice;
    }
    return nullptr;
}

// Joins the sums to the pupils by class and user key, and adds up the class's totals over the same
// entries. Nothing is recounted from runs here, so the sums must already hold comparable runs
// only, with each pupil's scores oldest first.
ClassFigures ClassFigures::fromSums(const ClassQuery& query, const ClassSums& sums)
{
    ClassFigures result;
    result.query = query;
    // Raised to at least one as in the builder's constructor, so both paths carry the same query
    // in their result.
    result.query.keyRuns = std::max(1, query.keyRuns);
    using ChoiceKey = std::tuple<int, int, int>;
    const auto keyOf = [](const CourseChoice& choice) {
        return ChoiceKey{int(choice.drill), choice.course, choice.timeMode};
    };
    // Holds pointers into sums.choices, which stays untouched for the whole call. The inner map is
    // ordered by drill, course and time mode, and that order carries over to each pupil's choices.
    std::map<QPair<QString, QByteArray>, std::map<ChoiceKey, const ClassSums::Choice*>> choicesOf;
    struct ClassChoiceSums
    {
        int runs = 0;
        int pupils = 0;
    };
    std::map<ChoiceKey, ClassChoiceSums> classChoices;
    // Relies on one entry per pupil and choice. A second one would replace the first in the
    // pupil's row, yet be counted again in the class's runs and pupils.
    for (const ClassSums::Choice& choice : sums.choices) {
        choicesOf[{choice.className, choice.userKey}][keyOf(choice.choice)] = &choice;
        ClassChoiceSums& total = classChoices[keyOf(choice.choice)];
        total.runs += choice.runs;
        ++total.pupils;
    }
    for (const ClassSums::Pupil& pupil : sums.pupils) {
        PupilFigures figures;
        figures.name = pupil.name;
        figures.className = pupil.className;
        figures.runs = int(pupil.runs);
        figures.seconds = pupil.seconds;
        figures.hits = pupil.hits;
        figures.misses = pupil.misses;
        const qint64 typed = figures.hits + figures.misses;
        figures.missShare = typed > 0 ? double(figures.misses) / double(typed) : 0.0;
        figures.firstAt = pupil.firstAt;
        figures.lastAt = pupil.lastAt;
        // A pupil without any choice gets an empty map from the lookup, so the loop does nothing
        // and the row keeps its general figures with no choices.
        for (const auto& [key, found] : choicesOf[{pupil.className, pupil.userKey}]) {
            const std::vector<int>& scores = found->latestScores;
            // back() below needs at least one score, so an entry without any is passed over.
            if (found->runs <= 0 || scores.empty())
                continue;
            ChoiceFigures choice;
            choice.choice = found->choice;
            choice.runs = found->runs;
            choice.best = found->best;
            choice.latest = scores.back();
            choice.latestAt = found->latestAt;
            constexpr int n = ChoiceFigures::kTrendRuns;
            // Both the run count and the scores delivered must reach twice kTrendRuns. Otherwise
            // trend stays unset, which is not the same as a trend of 0.
            if (found->runs >= 2 * n && scores.size() >= size_t(2 * n)) {
                const int* end = scores.data() + scores.size();
                choice.trend = mean(end - n, end) - mean(end - 2 * n, end - n);
            }
            figures.choices.push_back(choice);
        }
        result.runs += pupil.runs;
        result.pupils.push_back(std::move(figures));
    }
    // QString's < compares code units rather than by the rules of a language, so the order is the
    // same on every machine. The class breaks ties between pupils of the same name.
    std::sort(result.pupils.begin(), result.pupils.end(), [](const PupilFigures& a, const PupilFigures& b) {
        return a.name != b.name ? a.name < b.name : a.className < b.className;
    });
    for (const PupilFigures& pupil : result.pupils) {
        if (!result.classNames.contains(pupil.className))
            result.classNames.append(pupil.className);
    }
    result.classNames.sort();
    std::map<ChoiceKey, std::vector<WeekMedian>> weeks;
    // Weeks are gathered by choice first; those of a choice that no pupil entry names are never
    // picked up below, as that loop goes by classChoices.
    for (const ClassSums::Week& week : sums.weeks)
        weeks[keyOf(week.choice)].push_back({week.monday, week.pupils, week.median});
    for (const auto& [key, total] : classChoices) {
        ClassChoice choice;
        choice.choice = {static_cast<Drill>(std::get<0>(key)), std::get<1>(key), std::get<2>(key)};
        choice.runs = total.runs;
        choice.pupils = total.pupils;
        // A choice without weeks gets an empty list here. Moving is fine because each key comes up
        // once in this loop.
        choice.weeks = std::move(weeks[key]);
        // The sums' weeks are taken in whatever order they come, while ClassChoice promises the
        // oldest first.
        std::sort(choice.weeks.begin(), choice.weeks.end(),
                  [](const WeekMedian& a, const WeekMedian& b) { return a.monday < b.monday; });
        result.choices.push_back(std::move(choice));
    }
    // The weak keys are chosen from the whole window first; the changes are then set on that
    // result from the older and newer halves.
    result.weak = ReportFigures::weakKeys(sums.keys, result.query.keyRuns);
    ReportFigures::setChanges(result.weak, sums.then, sums.now, sums.then.runs);
    return result;
}

void ClassFigures::addExtras(const ClassExtras& extras)
{
    // Both flags are copied before the early return, so the note about seeing only one's own runs
    // does not depend on erasures being known.
    ownRunsOnly = extras.ownRunsOnly;
    erasuresKnown = extras.erasuresKnown;
    if (!erasuresKnown)
        return;
    QHash<QPair<QString, QByteArray>, PupilFigures*> byKey;
    for (PupilFigures& pupil : pupils)
        byKey.insert({pupil.className, HistoryStore::userKey(pupil.name)}, &pupil);
    bool added = false;
    for (const ClassExtras::Erased& erased : extras.erased) {
        if (erased.runs <= 0)
            continue;
        if (PupilFigures* pupil = byKey.value({erased.className, erased.userKey})) {
            pupil->erased += erased.runs;
            continue;
        }
        // Only the folded name is kept with a tombstone: it is shown as it reads.
        PupilFigures pupil;
        pupil.className = erased.className;
        // A key that starts with the byte 0xFF holds the name as UTF-8 behind that byte; any other
        // key is read as CP932.
        pupil.name = erased.userKey.startsWith('\xFF') ? QString::fromUtf8(erased.userKey.mid(1))
                                                       : Cp932::decode(erased.userKey);
        pupil.erased = erased.runs;
        pupils.push_back(std::move(pupil));
        added = true;
    }
    // Counts added to rows already there change neither the order nor the list of classes, so both
    // are redone only after a new row.
    if (!added)
        return;
    std::sort(pupils.begin(), pupils.end(), [](const PupilFigures& a, const PupilFigures& b) {
        return a.name != b.name ? a.name < b.name : a.className < b.className;
    });
    for (const PupilFigures& pupil : pupils) {
        if (!classNames.contains(pupil.className))
            classNames.append(pupil.className);
    }
    classNames.sort();
}

ClassFiguresBuilder::ClassFiguresBuilder(ClassQuery query) : m_query(std::move(query))
{
    // keepKeys depends on this. A limit of 0 would make it look at the front of an empty queue,
    // and a negative one would turn into a huge size_t and keep the key counts of every run.
    m_query.keyRuns = std::max(1, m_query.keyRuns);
}

// Takes one run into its pupil's totals, its scores and its latest key counts. Runs may come in
// any order, so first, last and the name are settled by comparison instead of by arrival.
qint64 ClassFiguresBuilder::add(const RunRecord& run)
{
    if (!m_query.className.isEmpty() && run.className != m_query.className)
        return m_runs;
    const QDate day = run.startedAt.date();
    // A side with an invalid date checks nothing. A run whose own start date is invalid gets in
    // only when both sides are open.
    if ((m_query.from.isValid() && !(day.isValid() && day >= m_query.from)) ||
        (m_query.to.isValid() && !(day.isValid() && day <= m_query.to)))
        return m_runs;
    ++m_runs;
    Pupil& pupil = pupilOf(run);
    PupilFigures& figures = pupil.figures;
    figures.className = run.className;
    const Scored scored{run.startedAt, run.id, run.score};
    // The name follows the latest run, and on a full tie the run handed in last wins. The score of
    // 0 is a filler that earlier never looks at. The test for the first run is needed because
    // lastAt is still unset then, so runs must not be raised before line two of these tests is
    // done.
    if (figures.runs == 0 || !earlier(scored, Scored{figures.lastAt, pupil.lastId, 0})) {
        figures.name = run.user;
        figures.lastAt = run.startedAt;
        pupil.lastId = run.id;
    }
    if (figures.runs == 0 || run.startedAt < figures.firstAt)
        figures.firstAt = run.startedAt;
    ++figures.runs;
    // Negative values count as 0, so one odd record can't lower the totals of the others.
    figures.seconds += std::max(0, run.seconds);
    figures.hits += std::max(0, run.hits);
    figures.misses += std::max(0, run.misses);
    if (comparable(run))
        pupil.scores[{int(run.drill), run.course, run.timeMode}].push_back(scored);
    keepKeys(pupil, run);
    return m_runs;
}

// Looks up the spelling first and folds the name only on a miss. Two spellings with the same user
// key then lead to one Pupil, while the same name in another class gets its own. Holding the
// reference spelt across the second lookup works because that one inserts into a different hash.
ClassFiguresBuilder::Pupil& ClassFiguresBuilder::pupilOf(const RunRecord& run)
{
    Pupil*& spelt = m_bySpelling[{run.className, run.user}];
    if (!spelt) {
        Pupil*& keyed = m_byKey[{run.className, HistoryStore::userKey(run.user)}];
        if (!keyed)
            keyed = &m_pupils.emplace_back();
        spelt = keyed;
    }
    return *spelt;
}

// Keeps the pupil's latest runs as a short sorted queue with the oldest in front. With a limit of
// 3 and runs 1, 2, 4 kept, run 3 goes in before 4 and run 1 drops out, which leaves 2, 3, 4.
void ClassFiguresBuilder::keepKeys(Pupil& pupil, const RunRecord& run) const
{
    std::deque<Keys>& kept = pupil.latestKeys;
    const auto limit = static_cast<size_t>(m_query.keyRuns);
    Keys keys{run.startedAt, run.id, {}};
    // When the queue is full and the run is older than its oldest, it would be dropped again at
    // once, so this returns before the key counts are copied.
    if (kept.size() == limit && earlier(keys, kept.front()))
        return;
    keys.tally = run.keys;
    // The history hands runs in order, so the new one nearly always goes last.
    auto place = kept.end();
    // Steps back only past runs that are later than the new one, so a run equal in time and id
    // lands behind the one already kept.
    while (place != kept.begin() && earlier(keys, *std::prev(place)))
        --place;
    kept.insert(place, std::move(keys));
    if (kept.size() > limit)
        kept.pop_front();
}

// Works out in one pass over the pupils what needs their runs together: best, latest and trend,
// the class's weeks and the key windows. It takes the pupils apart as it goes, so no run should be
// added afterwards.
ClassFigures ClassFiguresBuilder::finish()
{
    ClassFigures result;
    result.query = m_query;
    result.runs = m_runs;

    struct ClassChoiceSums
    {
        int runs = 0;
        int pupils = 0;
        std::map<QDate, std::vector<double>> weekMeans;
    };
    std::map<ChoiceKey, ClassChoiceSums> classChoices;
    KeyWindow keyWindow;
    KeyWindow thenWindow;
    KeyWindow nowWindow;

    for (Pupil& pupil : m_pupils) {
        PupilFigures figures = std::move(pupil.figures);
        const qint64 typed = figures.hits + figures.misses;
        figures.missShare = typed > 0 ? double(figures.misses) / double(typed) : 0.0;
        for (auto& [key, runs] : pupil.scores) {
            // Runs were stored as they arrived; latest and trend below need them oldest first. The
            // list can't be empty, since an entry in scores is made only together with its first
            // run.
            std::stable_sort(runs.begin(), runs.end(), earlier<Scored>);
            ChoiceFigures choice;
            choice.choice = {static_cast<Drill>(std::get<0>(key)), std::get<1>(key), std::get<2>(key)};
            choice.runs = int(runs.size());
            choice.latest = runs.back().score;
            choice.latestAt = runs.back().at;
            std::vector<int> scores;
            scores.reserve(runs.size());
            for (const Scored& run : runs)
                scores.push_back(run.score);
            choice.best = *std::max_element(scores.begin(), scores.end());
            constexpr int n = ChoiceFigures::kTrendRuns;
            if (scores.size() >= size_t(2 * n)) {
                // With kTrendRuns at 10, a pupil with 25 runs has runs 16 to 25 compared with runs
                // 6 to 15, and the first five play no part.
                const int* end = scores.data() + scores.size();
                choice.trend = mean(end - n, end) - mean(end - 2 * n, end - n);
            }
            figures.choices.push_back(choice);

            ClassChoiceSums& sums = classChoices[key];
            sums.runs += choice.runs;
            ++sums.pupils;
            // Averages each pupil's week before the class's median is taken, so someone who
            // practised fifty times weighs no more than someone who did so once. Scores of 100 and
            // 200 give 150; beside pupils at 180 and 300 the week's median is 180.
            std::map<QDate, std::pair<qint64, int>> weeks; // score sum and runs of each week
            for (const Scored& run : runs) {
                auto& [sum, count] = weeks[mondayOf(run.at.date())];
                sum += run.score;
                ++count;
            }
            // Adds exactly one mean per pupil and week, which is why the length of the list can
            // serve as the week's number of pupils further down.
            for (const auto& [monday, week] : weeks)
                sums.weekMeans[monday].push_back(double(week.first) / double(week.second));
        }

        // Each pupil's kept runs: the older half counts for "then", the newer half for "now" (of an
        // odd number the run in the middle for neither).
        const size_t half = pupil.latestKeys.size() / 2;
        size_t at = 0;
        for (const Keys& keys : pupil.latestKeys) {
            KeyWindow* side = at < half                              ? &thenWindow
                              : at >= pupil.latestKeys.size() - half ? &nowWindow
                                                                     : nullptr;
            ++at;
            keyWindow.keys.addCounts(keys.tally);
            if (side) {
                side->keys.addCounts(keys.tally);
                ++side->runs;
            }
            // The first kept run of the class sets both ends of the window, so runs may be raised
            // only after these two tests.
            if (keyWindow.runs == 0 || keys.at < keyWindow.first)
                keyWindow.first = keys.at;
            if (keyWindow.runs == 0 || keys.at > keyWindow.last)
                keyWindow.last = keys.at;
            ++keyWindow.runs;
        }
        result.pupils.push_back(std::move(figures));
    }
    // Both hashes point into m_pupils and must be emptied along with it.
    m_pupils.clear();
    m_byKey.clear();
    m_bySpelling.clear();

    std::sort(result.pupils.begin(), result.pupils.end(), [](const PupilFigures& a, const PupilFigures& b) {
        return a.name != b.name ? a.name < b.name : a.className < b.className;
    });
    for (const PupilFigures& pupil : result.pupils) {
        if (!result.classNames.contains(pupil.className))
            result.classNames.append(pupil.className);
    }
    result.classNames.sort();
    for (auto& [key, sums] : classChoices) {
        ClassChoice choice;
        choice.choice = {static_cast<Drill>(std::get<0>(key)), std::get<1>(key), std::get<2>(key)};
        choice.runs = sums.runs;
        choice.pupils = sums.pupils;
        // Braces evaluate their values from left to right, so the size is read before the list is
        // moved away; swapping the two would lose the count. The map's order by Monday puts the
        // oldest week first.
        for (auto& [monday, means] : sums.weekMeans)
            choice.weeks.push_back({monday, int(means.size()), median(std::move(means))});
        result.choices.push_back(std::move(choice));
    }
    result.weak = ReportFigures::weakKeys(keyWindow, m_query.keyRuns);
    ReportFigures::setChanges(result.weak, thenWindow, nowWindow, thenWindow.runs);
    return result;
}

namespace ClassFiguresText {

// Drops the seconds that don't fill a minute: 59 seconds show as 0 minutes, and 3900 seconds are
// 65 minutes, shown as 1 hour and 05 minutes.
QString duration(qint64 seconds)
{
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("%1分").arg(minutes);
    return QStringLiteral("%1時間%2分").arg(minutes / 60).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString trend(double points)
{
    // The size is rounded before the sign is chosen, so -0.04 becomes ±0.0 and not -0.0.
    const QString text = QString::number(std::abs(points), 'f', 1);
    if (text == QStringLiteral("0.0"))
        return QStringLiteral("±0.0");
    return (points > 0 ? u'+' : u'-') + text;
}

QString choiceText(const CourseChoice& choice)
{
    return ReportFigures::drillName(choice.drill) + u' ' +
           ReportFigures::courseName(choice.drill, choice.course) + u' ' +
           ReportFigures::timeModeName(choice.timeMode);
}

} // namespace ClassFiguresText
