#include "Bench.h"

#include "app/AppState.h"
#include "assignments/AssignmentProgress.h"
#include "assignments/ClassAssignments.h"
#include "history/HistoryStore.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

// The assignments over a class's year in the SQLite history: 40 pupils with 1,200 runs each, and
// twelve assignments, one a month, of the drills the runs are of. The teacher's tab: every pupil's
// progress on every assignment, from one read of the class's runs over the year; a pupil's own open
// assignments as the sign-in reads them. Each timed five times, the file already open.
namespace {

constexpr int kPupils = 40;
constexpr int kRunsEach = 1200;
constexpr int kRepeats = 5;
const QString kClass = QStringLiteral("3年1組");
const QDate kStart(2026, 4, 1);

void fillRun(qint64 n, RunRecord& run)
{
    run.className = kClass;
    run.user = QStringLiteral("生徒%1").arg(n % kPupils + 1, 2, 10, QChar(u'0'));
    run.drill = n % 4 == 0 ? Drill::Word : Drill::Position;
    run.course = int(n / kPupils % 8);
    run.timeMode = int(n % 2);
    run.ending = n % 11 == 0 ? RunEnding::Exit : RunEnding::Timed;
    // A school year from April, the runs spread evenly; UTC spares the time zone files.
    run.startedAt = QDateTime(kStart, QTime(8, 0), Qt::UTC).addSecs(n * 650);
    run.seconds = run.ending == RunEnding::Exit ? 10 : run.timeMode == 0 ? 30 : 60;
    run.hits = 40 + int(n % 50);
    run.misses = int(n % 7);
    run.score = run.hits - run.misses;
    run.keys.targets[26] = 5;
}

std::vector<Assignment> monthly(HistoryStore& history)
{
    for (int month = 0; month < 12; ++month) {
        Assignment a;
        a.title = QStringLiteral("%1月の課題").arg((month + 3) % 12 + 1);
        a.drill = Drill::Position;
        a.course = month % 8;
        a.timeMode = month % 2;
        a.goal = month % 3 == 0 ? AssignmentGoal::Score : AssignmentGoal::Runs;
        a.target = month % 3 == 0 ? 80 : 5;
        a.firstDay = kStart.addMonths(month);
        a.lastDay = kStart.addMonths(month + 1).addDays(-1);
        // The last is still open at the sign-in below.
        a.closed = month < 11;
        history.saveAssignment(a);
    }
    return history.assignments();
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

void runAssignmentsBench()
{
    QTemporaryDir dir;
    AppState state;
    state.DataDir = dir.path() + u'/';
    state.ClassName = kClass;
    HistoryStore history(state);
    const qint64 runs = qint64{kPupils} * kRunsEach;
    if (history.recordAll(runs, fillRun) != HistoryStatus::Written) {
        std::printf("assignments: could not build the history: %s\n", qPrintable(history.problem()));
        addSummaryLine("bench assignments pupils=40 runs=48000 ms=failed");
        addSummaryLine("bench own_assignments ms=failed");
        return;
    }
    const std::vector<Assignment> assignments = monthly(history);
    std::vector<double> times;
    size_t rows = 0;
    int done = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<ClassAssignmentRow> progress = ClassAssignments::load(history, kClass, assignments);
        times.push_back(msSince(timer));
        rows = progress.size();
        done = int(std::count_if(progress.begin(), progress.end(), [&](const ClassAssignmentRow& row) {
            return row.progress.state(assignments[row.assignment]) == AssignmentProgress::State::Done;
        }));
    }
    std::printf("assignments: %zu assignments, %zu rows of pupils, %d done\n", assignments.size(), rows,
                done);
    char line[160];
    std::snprintf(line, sizeof line, "bench assignments pupils=%d runs=%lld ms=%.1f", kPupils, runs,
                  median(times));
    addSummaryLine(line);

    times.clear();
    size_t open = 0;
    for (int repeat = 0; repeat < kRepeats; ++repeat) {
        QElapsedTimer timer;
        timer.start();
        open = AssignmentProgressOf::own(history, QStringLiteral("生徒07"), QDate(2027, 3, 20)).size();
        times.push_back(msSince(timer));
    }
    std::printf("own_assignments: %zu open of the pupil's %d runs\n", open, kRunsEach);
    std::snprintf(line, sizeof line, "bench own_assignments ms=%.1f", median(times));
    addSummaryLine(line);
}
