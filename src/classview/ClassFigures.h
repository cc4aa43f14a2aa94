#pragma once

#include "history/HistoryStore.h"
#include "history/RunRecord.h"
#include "report/ReportFigures.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

// Which runs the class view reads: one class (every class for an empty name), the days from `from`
// to `to` (both included, by the local date a run started on; an invalid date leaves that side
// open), and how many of each pupil's latest runs the weak keys add up.
struct ClassQuery
{
    QString className;
    QDate from;
    QDate to;
    int keyRuns = 20;
};

// One pupil's runs of one drill, course and time mode. Only runs that can be compared count here,
// as in the report's progress chart: in a timed mode the runs that went their full time, in the
// unlimited mode every run.
struct ChoiceFigures
{
    // The trend compares the mean score of the latest kTrendRuns runs with the mean of the
    // kTrendRuns runs before them; a pupil with fewer than twice that many runs has none.
    static constexpr int kTrendRuns = 10;

    CourseChoice choice;
    int runs = 0;
    int best = 0;
    int latest = 0;
    QDateTime latestAt;
    std::optional<double> trend; // in score points, positive when the latest runs did better
};

// One pupil's row: every run in the range counts for runs, time and misses.
struct PupilFigures
{
    QString name;      // as the pupil's latest run spelt it
    QString className; // the same name in two classes is two pupils
    int runs = 0;
    qint64 seconds = 0;
    qint64 hits = 0;
    qint64 misses = 0;
    double missShare = 0; // misses / (hits + misses); 0 with no key typed
    int erased = 0;       // runs of the days the pupil erased (see ClassFigures::erasuresKnown)
    QDateTime firstAt;
    QDateTime lastAt;
    std::vector<ChoiceFigures> choices; // by drill, course and time mode

    // The highest level (級) passed in each key family (a Levels::Family), by the last day read:
    // ClassLevels::add fills them in.
    struct Level
    {
        int rank = -1; // in its family's ladder; -1 when none is passed
        QString name;
    };
    std::array<Level, 3> levels;

    // nullptr when the pupil has no comparable run of that choice.
    const ChoiceFigures* find(const CourseChoice& choice) const;
};

// The class's median score in one week (Monday to Sunday). Each pupil who practised the choice
// that week counts once, with the mean of that week's scores; the median is taken over those
// means (the mean of the middle two for an even number of pupils).
struct WeekMedian
{
    QDate monday;
    int pupils = 0;
    double median = 0;
};

// One drill, course and time mode as the class practised it.
struct ClassChoice
{
    CourseChoice choice;
    int runs = 0; // comparable runs of all pupils
    int pupils = 0;
    std::vector<WeekMedian> weeks; // oldest first, weeks without a run left out
};

struct ClassFigures
{
    ClassQuery query;
    qint64 runs = 0;
    std::vector<PupilFigures> pupils; // by name, then class
    QStringList classNames;           // of the pupils, sorted
    std::vector<ClassChoice> choices; // by drill, course and time mode
    // Each pupil's latest query.keyRuns runs added up; runs counts the runs of all pupils added.
    WeakKeys weak;
    // The names of each key family's levels, lowest first, in the ladder the pupils' levels were
    // ranked by: the count per level lists them.
    std::array<QStringList, 3> ladder;
    // The store says how many runs each pupil erased (a server's tombstones); a pupil who erased
    // every run of the days has a row of no runs.
    bool erasuresKnown = false;
    // The connection sees its own pupil's runs alone (a pupil's role on the server).
    bool ownRunsOnly = false;

    // The figures of the store's sums (RunBackend::classSums, asked for kTrendRuns twice over and
    // query.keyRuns), the same as the runs' would be.
    static ClassFigures fromSums(const ClassQuery& query, const ClassSums& sums);

    // Takes in what the store knows beside the runs.
    void addExtras(const ClassExtras& extras);

    // The choice with the most comparable runs (the first of equals); nullptr when there is none.
    const ClassChoice* mostPractised() const;
    const ClassChoice* find(const CourseChoice& choice) const;
};

// Builds the class's figures from its runs, handed in one at a time in any order, so that a
// class's years of history are never held in memory whole: a run keeps only its score and times
// here, and key counts only while it is among its pupil's latest.
class ClassFiguresBuilder
{
public:
    explicit ClassFiguresBuilder(ClassQuery query);

    // A run outside the query's days or of another class is left out. Returns the number of runs
    // taken in so far.
    qint64 add(const RunRecord& run);
    ClassFigures finish();

private:
    struct Scored
    {
        QDateTime at;
        qint64 id = 0;
        int score = 0;
    };
    struct Keys
    {
        QDateTime at;
        qint64 id = 0;
        KeyTally tally;
    };
    // drill, course, time mode: ordered as the lists show them.
    using ChoiceKey = std::tuple<int, int, int>;
    struct Pupil
    {
        PupilFigures figures;
        qint64 lastId = 0;
        std::map<ChoiceKey, std::vector<Scored>> scores;
        std::deque<Keys> latestKeys; // oldest first, at most keyRuns
    };

    void keepKeys(Pupil& pupil, const RunRecord& run) const;

    ClassQuery m_query;
    qint64 m_runs = 0;
    Pupil& pupilOf(const RunRecord& run);

    std::deque<Pupil> m_pupils;                        // a deque, so that the pointers below stay valid
    QHash<QPair<QString, QByteArray>, Pupil*> m_byKey; // by class and user key
    // By class and the name as it was typed, so the name is folded once per spelling, not per run.
    QHash<QPair<QString, QString>, Pupil*> m_bySpelling;
};

namespace ClassFiguresText {

// "1時間05分", "12分"
QString duration(qint64 seconds);
// "+4.5", "-0.3", "±0.0"
QString trend(double points);
// "ポジション練習 ホームポジション ３０秒"
QString choiceText(const CourseChoice& choice);

} // namespace ClassFiguresText
