#pragma once

#include "history/RunBackend.h"
#include "history/RunRecord.h"

#include <QDate>
#include <QString>

class QSqlError;
class QSqlQuery;

// The reads both history backends ask in the same words, and the reading of their rows. What the
// dialects say differently (index hints, upserts, counters) stays with each backend.
namespace RunQueries {

// A run's columns in the order runFrom() reads them.
extern const QString kRunColumns;

// Runs of one drill, course and time mode, newest first; binds class, user key, drill, course,
// time mode and limit.
extern const QString kLatestRuns;

// The times and key counts of a user's newest runs; binds class, user key and limit.
extern const QString kLatestKeys;

// The drill, course, input way, time, key counts and key times of a user's newest runs, newest first; binds
// class, user key and limit. Read by runKeysFrom().
extern const QString kLatestRunKeys;
RunRecord runKeysFrom(const QSqlQuery& query);

// A user's runs in the order they were written; binds class and user key.
extern const QString kUserRuns;

// The levels a user passed with their runs, in the order passed; binds class and user key.
extern const QString kLevelPasses;

// The levels passed in a class (oneClass) or in every class, by runs that started before a time text,
// in the order passed; binds the class when named, then the time text (DayRange::past). Its rows
// read as kLevelPasses' do.
QString classLevelPasses(bool oneClass);

// The run read from a row that starts with kRunColumns.
RunRecord runFrom(const QSqlQuery& query);

// The run and its key counts from a row of classRuns().
RunRecord classRunFrom(const QSqlQuery& query);

// A class's assignments, oldest first; binds the class.
extern const QString kAssignments;
// Keeps an assignment, replacing the one of its uid; binds the columns in kAssignments' order.
extern const QString kSaveAssignment;
Assignment assignmentFrom(const QSqlQuery& query);
void bindAssignment(QSqlQuery& query, const Assignment& assignment);

// A row of kLevelPasses.
LevelPass levelPassFrom(const QSqlQuery& query);

// The figures of a run the CSV shows, in the order figuresFrom() reads them.
extern const QString kFigureColumns;

// Sets the figures of run from a row that starts with kFigureColumns; the other fields are left
// as they are, so one record can be filled row after row.
void figuresFrom(const QSqlQuery& query, RunRecord& run);

// Runs with their key counts within a day range, of one class or (empty name) of all; binds the
// class when named, then the range's two bounds.
QString classRuns(bool oneClass);

// The stored times are local-time texts that sort as they read, so days are a range of texts:
// from the first day (none: from the start) to before the day after the last (none: to the end).
struct DayRange
{
    QString first;
    QString past;
};
DayRange dayRange(const QDate& from, const QDate& to);

// The reads both backends make alike: each prepares query (made on the backend's connection, not
// yet prepared), binds, runs it and reads its rows into the answer, which the backend has emptied.
// The error that stopped it comes back (none: read); a visitor that answers false ends the reading.
QSqlError readAssignments(QSqlQuery& query, const QString& className, std::vector<Assignment>& found);
QSqlError readLevelPasses(QSqlQuery& query, const RunOwner& owner, std::vector<LevelPass>& passes);
QSqlError readClassLevelPasses(QSqlQuery& query, const QString& className, const QDate& to,
                               std::vector<LevelPass>& passes);
// Oldest first.
QSqlError readLatestRuns(QSqlQuery& query, const RunOwner& owner, const CourseChoice& choice, int limit,
                         std::vector<RunRecord>& runs);
QSqlError readLatestKeys(QSqlQuery& query, const RunOwner& owner, int runs, KeyWindow& window);
QSqlError visitLatestRunKeys(QSqlQuery& query, const RunOwner& owner, int runs, const RunVisitor& visit);
// The figures (kFigureColumns) of a user's runs, of one drill when named, read from the rows of
// select, the backend's own words for them; binds class, user key and the drill when named.
QSqlError visitRunFigures(QSqlQuery& query, const QString& select, const RunOwner& owner,
                          std::optional<Drill> drill, const RunVisitor& visit);
QSqlError visitUserRuns(QSqlQuery& query, const RunOwner& owner, const RunVisitor& visit);
QSqlError visitClassRuns(QSqlQuery& query, const QString& className, const QDate& from, const QDate& to,
                         const RunVisitor& visit);

} // namespace RunQueries
