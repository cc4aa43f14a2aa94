/*
 * Holds the SQL texts for history rows and turns the rows that come back into records. A read sets
 * the query forward-only, prepares it, binds values in the order of the question marks, and leaves
 * it to readRows() to run it and call a lambda for each row, which adds to the answer or hands a
 * record to a visitor. Columns are read by number, so a column list and its reading function have
 * to change together. Nothing is kept between calls.
 */
#include "history/RunQueries.h"

#include "history/StoredTime.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace RunQueries {

// Has to stand before the texts joined from it, since constants of one source file are made in the
// order they are defined. Its sixteen columns take the numbers 0 to 15.
const QString kRunColumns =
    QStringLiteral("id, run_uid, class_name, user_name, drill, course, list_name, input_way, time_mode, "
                   "ending, started_at, seconds, hits, misses, score, kana");

// Runs ended by EXIT (ending 1) are left out, except in time mode 2, where both endings count. The
// descending order makes LIMIT take the newest runs; readLatestRuns() turns them round afterwards.
const QString kLatestRuns =
    QStringLiteral("SELECT ") + kRunColumns +
    QStringLiteral(" FROM runs WHERE class_name = ? AND user_key = ? AND drill = ? AND course = ? "
                   "AND time_mode = ? AND (time_mode = 2 OR ending = 0) ORDER BY id DESC LIMIT ?");

const QString kLatestKeys =
    QStringLiteral("SELECT started_at, key_counts, key_times FROM runs WHERE class_name = ? "
                   "AND user_key = ? ORDER BY id DESC LIMIT ?");

const QString kLatestRunKeys =
    QStringLiteral("SELECT drill, course, input_way, started_at, key_counts, key_times FROM runs "
                   "WHERE class_name = ? AND user_key = ? ORDER BY id DESC LIMIT ?");

const QString kUserRuns = QStringLiteral("SELECT ") + kRunColumns +
                          QStringLiteral(" FROM runs WHERE class_name = ? AND user_key = ? ORDER BY id");

// The inner SELECT renames run_uid and gives out no class_name, so the bare names in kRunColumns
// can only mean the columns of runs. family and level follow as columns 16 and 17.
const QString kLevelPasses =
    QStringLiteral("SELECT ") + kRunColumns +
    QStringLiteral(", family, level FROM runs JOIN (SELECT run_uid AS pass_uid, family, level "
                   "FROM level_passes WHERE class_name = ? AND user_key = ?) AS passes ON run_uid = pass_uid "
                   "ORDER BY id");

const QString kAssignments = QStringLiteral(
    "SELECT uid, class_name, title, drill, course, list_name, input_way, time_mode, goal, target, level, "
    "first_day, last_day, closed, changed_at FROM assignments WHERE class_name = ? ORDER BY first_day, "
    "last_day, title, uid");

// On a known uid every column but uid and class_name is overwritten. The closing WHERE leaves a
// uid that belongs to another class as it is: no row changes then, and the statement still ends
// without an error.
const QString kSaveAssignment = QStringLiteral(
    "INSERT INTO assignments (uid, class_name, title, drill, course, list_name, input_way, time_mode, goal, "
    "target, level, first_day, last_day, closed, changed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?) "
    "ON CONFLICT (uid) DO UPDATE SET title = excluded.title, drill = excluded.drill, course = "
    "excluded.course, "
    "list_name = excluded.list_name, input_way = excluded.input_way, time_mode = excluded.time_mode, "
    "goal = excluded.goal, target = excluded.target, level = excluded.level, first_day = excluded.first_day, "
    "last_day = excluded.last_day, closed = excluded.closed, changed_at = excluded.changed_at "
    "WHERE assignments.class_name = excluded.class_name");

const QString kFigureColumns =
    QStringLiteral("id, drill, course, time_mode, ending, started_at, seconds, hits, misses, score");

namespace {

// The first column after those of kRunColumns. A column added there moves this number too, for
// classRunFrom() and levelPassFrom() alike.
constexpr int kKeyCountsColumn = 16;

// A null text would be bound as NULL; the columns hold empty texts instead.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// Fills the next two question marks, so it has to be called before the other bindings of a
// statement that starts with class and user key.
void bindOwner(QSqlQuery& query, const RunOwner& owner)
{
    query.addBindValue(text(owner.className));
    query.addBindValue(owner.userKey);
}

// Runs a prepared, bound query and hands it each row until row() answers false. checkEnd: a fault
// met while reading the rows is the answer too; without it the rows read so far stand.
QSqlError readRows(QSqlQuery& query, bool checkEnd, const std::function<bool()>& row)
{
    if (!query.exec())
        return query.lastError();
    // next() answers false both at the end and on a fault; only the last error tells them apart. A
    // row() that answers false is a wanted stop and gives no error.
    while (query.next())
        if (!row())
            return QSqlError();
    if (checkEnd && query.lastError().type() != QSqlError::NoError)
        return query.lastError();
    return QSqlError();
}

} // namespace

RunRecord runFrom(const QSqlQuery& query)
{
    RunRecord run;
    run.id = query.value(0).toLongLong();
    run.uid = query.value(1).toString();
    run.className = query.value(2).toString();
    run.user = query.value(3).toString();
    run.drill = static_cast<Drill>(query.value(4).toInt());
    run.course = query.value(5).toInt();
    run.listName = query.value(6).toString();
    run.inputWay = query.value(7).toInt();
    run.timeMode = query.value(8).toInt();
    run.ending = query.value(9).toInt() == 1 ? RunEnding::Exit : RunEnding::Timed;
    run.startedAt = StoredTime::parse(query.value(10).toString());
    run.seconds = query.value(11).toInt();
    run.hits = query.value(12).toInt();
    run.misses = query.value(13).toInt();
    run.score = query.value(14).toInt();
    run.kana = std::max(0, query.value(15).toInt());
    return run;
}

RunRecord classRunFrom(const QSqlQuery& query)
{
    RunRecord run = runFrom(query);
    KeyCounts::addTo(run.keys, query.value(kKeyCountsColumn).toByteArray());
    KeyTimes::addTo(run.keys, query.value(kKeyCountsColumn + 1).toByteArray());
    // A NULL column and an empty one both decode to no times; only this flag keeps a run stored
    // without times apart from one whose keys had no timed hit.
    run.keysTimed = !query.value(kKeyCountsColumn + 1).isNull();
    return run;
}

RunRecord runKeysFrom(const QSqlQuery& query)
{
    RunRecord run;
    run.drill = static_cast<Drill>(query.value(0).toInt());
    run.course = query.value(1).toInt();
    run.inputWay = query.value(2).toInt();
    run.startedAt = StoredTime::parse(query.value(3).toString());
    KeyCounts::addTo(run.keys, query.value(4).toByteArray());
    KeyTimes::addTo(run.keys, query.value(5).toByteArray());
    run.keysTimed = !query.value(5).isNull();
    return run;
}

Assignment assignmentFrom(const QSqlQuery& query)
{
    Assignment a;
    a.uid = query.value(0).toString();
    a.className = query.value(1).toString();
    a.title = query.value(2).toString();
    // Numbers out of range are drawn to the nearest end before the cast: a stored drill of 7
    // becomes 2, and -1 becomes 0.
    a.drill = static_cast<Drill>(std::clamp(query.value(3).toInt(), 0, 2));
    a.course = query.value(4).toInt();
    a.listName = query.value(5).toString();
    a.inputWay = query.value(6).toInt() == 1 ? 1 : 0;
    a.timeMode = std::clamp(query.value(7).toInt(), 0, 2);
    a.goal = static_cast<AssignmentGoal>(std::clamp(query.value(8).toInt(), 0, 3));
    a.target = std::max(0, query.value(9).toInt());
    a.level = query.value(10).toString();
    a.firstDay = QDate::fromString(query.value(11).toString(), Qt::ISODate);
    a.lastDay = QDate::fromString(query.value(12).toString(), Qt::ISODate);
    a.closed = query.value(13).toInt() != 0;
    a.changedAt = StoredTime::parse(query.value(14).toString());
    return a;
}

// The fifteen calls follow the column order of kSaveAssignment, as addBindValue() fills the
// question marks in turn. A missing day is bound as an empty text, which sorts before the ISO days
// and which assignmentFrom() reads back as an invalid date.
void bindAssignment(QSqlQuery& query, const Assignment& a)
{
    query.addBindValue(a.uid);
    query.addBindValue(text(a.className));
    query.addBindValue(text(a.title));
    query.addBindValue(int(a.drill));
    query.addBindValue(a.course);
    query.addBindValue(text(a.listName));
    query.addBindValue(a.inputWay);
    query.addBindValue(a.timeMode);
    query.addBindValue(int(a.goal));
    query.addBindValue(a.target);
    query.addBindValue(text(a.level));
    query.addBindValue(a.firstDay.isValid() ? a.firstDay.toString(Qt::ISODate) : QStringLiteral(""));
    query.addBindValue(a.lastDay.isValid() ? a.lastDay.toString(Qt::ISODate) : QStringLiteral(""));
    query.addBindValue(a.closed ? 1 : 0);
    query.addBindValue(a.changedAt.isValid() ? a.changedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                                             : QStringLiteral(""));
}

LevelPass levelPassFrom(const QSqlQuery& query)
{
    LevelPass pass;
    pass.run = runFrom(query);
    pass.family = query.value(kKeyCountsColumn).toInt();
    pass.level = query.value(kKeyCountsColumn + 1).toString();
    pass.run.level = pass.level;
    return pass;
}

// Every figure has to be set for every row: visitRunFigures() refills one record, and a field
// skipped here would show the value of the row before.
void figuresFrom(const QSqlQuery& query, RunRecord& run)
{
    run.id = query.value(0).toLongLong();
    run.drill = static_cast<Drill>(query.value(1).toInt());
    run.course = query.value(2).toInt();
    run.timeMode = query.value(3).toInt();
    run.ending = query.value(4).toInt() == 1 ? RunEnding::Exit : RunEnding::Timed;
    run.startedAt = StoredTime::parseReading(query.value(5).toString());
    run.seconds = query.value(6).toInt();
    run.hits = query.value(7).toInt();
    run.misses = query.value(8).toInt();
    run.score = query.value(9).toInt();
}

QString classRuns(bool oneClass)
{
    return QStringLiteral("SELECT ") + kRunColumns +
           QStringLiteral(", key_counts, key_times FROM runs WHERE ") +
           (oneClass ? QStringLiteral("class_name = ? AND ") : QString()) +
           QStringLiteral("started_at >= ? AND started_at < ? ORDER BY ") +
           (oneClass ? QStringLiteral("class_name, started_at, id") : QStringLiteral("started_at, id"));
}

QString classLevelPasses(bool oneClass)
{
    // The passes are few beside the runs: each is looked up by its run's uid.
    return QStringLiteral("SELECT ") + kRunColumns +
           QStringLiteral(
               ", family, level FROM (SELECT run_uid AS pass_uid, family, level FROM level_passes") +
           (oneClass ? QStringLiteral(" WHERE class_name = ?") : QString()) +
           QStringLiteral(") AS passes JOIN runs ON run_uid = pass_uid WHERE started_at < ? ORDER BY id");
}

// With 31 March as the last day, past is the text of 1 April: a run started at 23:59:59 on the
// 31st sorts before it, while the 31st itself as the bound would lose that whole day. Without a
// last day, "~" sorts after every digit in byte order. A run stored with an empty start time is
// found only when the range has no first day.
DayRange dayRange(const QDate& from, const QDate& to)
{
    return {from.isValid() ? from.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral(""),
            to.isValid() ? to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("~")};
}

QSqlError readAssignments(QSqlQuery& query, const QString& className, std::vector<Assignment>& found)
{
    query.setForwardOnly(true);
    query.prepare(kAssignments);
    query.addBindValue(text(className));
    return readRows(query, false, [&] {
        found.push_back(assignmentFrom(query));
        return true;
    });
}

QSqlError readLevelPasses(QSqlQuery& query, const RunOwner& owner, std::vector<LevelPass>& passes)
{
    query.setForwardOnly(true);
    query.prepare(kLevelPasses);
    bindOwner(query, owner);
    return readRows(query, false, [&] {
        passes.push_back(levelPassFrom(query));
        return true;
    });
}

// The text and the bindings have to agree on whether a class is named, so both test className.
// Passes count from the start of the history through the day to, or without an end when to is
// invalid.
QSqlError readClassLevelPasses(QSqlQuery& query, const QString& className, const QDate& to,
                               std::vector<LevelPass>& passes)
{
    query.setForwardOnly(true);
    query.prepare(classLevelPasses(!className.isEmpty()));
    if (!className.isEmpty())
        query.addBindValue(className);
    query.addBindValue(dayRange(QDate(), to).past);
    return readRows(query, true, [&] {
        passes.push_back(levelPassFrom(query));
        return true;
    });
}

QSqlError readLatestRuns(QSqlQuery& query, const RunOwner& owner, const CourseChoice& choice, int limit,
                         std::vector<RunRecord>& runs)
{
    query.setForwardOnly(true);
    query.prepare(kLatestRuns);
    bindOwner(query, owner);
    query.addBindValue(int(choice.drill));
    query.addBindValue(choice.course);
    query.addBindValue(choice.timeMode);
    query.addBindValue(limit);
    const QSqlError error = readRows(query, false, [&] {
        runs.push_back(runFrom(query));
        return true;
    });
    // Runs 1 to 5 with a limit of 3 arrive as 5, 4, 3 and leave as 3, 4, 5. The whole list is
    // turned, so it has to be empty at the start.
    std::reverse(runs.begin(), runs.end());
    return error;
}

QSqlError readLatestKeys(QSqlQuery& query, const RunOwner& owner, int runs, KeyWindow& window)
{
    query.setForwardOnly(true);
    query.prepare(kLatestKeys);
    bindOwner(query, owner);
    query.addBindValue(runs);
    return readRows(query, false, [&] {
        const QDateTime at = StoredTime::parse(query.value(0).toString());
        // Rows come newest first: the first one sets last, and every row overwrites first, so the
        // oldest row read has the final word. This test needs a window that starts empty.
        if (window.runs == 0)
            window.last = at;
        window.first = at;
        KeyCounts::addTo(window.keys, query.value(1).toByteArray());
        KeyTimes::addTo(window.keys, query.value(2).toByteArray());
        ++window.runs;
        return true;
    });
}

QSqlError visitLatestRunKeys(QSqlQuery& query, const RunOwner& owner, int runs, const RunVisitor& visit)
{
    query.setForwardOnly(true);
    query.prepare(kLatestRunKeys);
    bindOwner(query, owner);
    query.addBindValue(runs);
    return readRows(query, false, [&] { return visit(runKeysFrom(query)); });
}

QSqlError visitRunFigures(QSqlQuery& query, const QString& select, const RunOwner& owner,
                          std::optional<Drill> drill, const RunVisitor& visit)
{
    query.setForwardOnly(true);
    query.prepare(select);
    bindOwner(query, owner);
    if (drill)
        query.addBindValue(int(*drill));
    // One record serves all rows, so a visitor that wants to keep a run has to copy it before it
    // returns. Fields outside the figures stay at their defaults.
    RunRecord run;
    return readRows(query, true, [&] {
        figuresFrom(query, run);
        return visit(run);
    });
}

QSqlError visitUserRuns(QSqlQuery& query, const RunOwner& owner, const RunVisitor& visit)
{
    query.setForwardOnly(true);
    query.prepare(kUserRuns);
    bindOwner(query, owner);
    // A fault halfway comes back as an error though the visitor has already had the earlier runs,
    // so the caller has to be ready to drop what it gathered.
    return readRows(query, true, [&] { return visit(runFrom(query)); });
}

QSqlError visitClassRuns(QSqlQuery& query, const QString& className, const QDate& from, const QDate& to,
                         const RunVisitor& visit)
{
    query.setForwardOnly(true);
    const DayRange days = dayRange(from, to);
    query.prepare(classRuns(!className.isEmpty()));
    if (!className.isEmpty())
        query.addBindValue(className);
    query.addBindValue(days.first);
    query.addBindValue(days.past);
    return readRows(query, true, [&] { return visit(classRunFrom(query)); });
}

} // namespace RunQueries
