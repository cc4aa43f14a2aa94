#include "history/RunQueries.h"

#include "history/StoredTime.h"

#include <QSqlQuery>
#include <QVariant>

namespace RunQueries {

const QString kRunColumns =
    QStringLiteral("id, run_uid, class_name, user_name, drill, course, list_name, input_way, time_mode, "
                   "ending, started_at, seconds, hits, misses, score");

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

const QString kFigureColumns =
    QStringLiteral("id, drill, course, time_mode, ending, started_at, seconds, hits, misses, score");

namespace {

constexpr int kKeyCountsColumn = 15;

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
    return run;
}

RunRecord classRunFrom(const QSqlQuery& query)
{
    RunRecord run = runFrom(query);
    KeyCounts::addTo(run.keys, query.value(kKeyCountsColumn).toByteArray());
    KeyTimes::addTo(run.keys, query.value(kKeyCountsColumn + 1).toByteArray());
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

DayRange dayRange(const QDate& from, const QDate& to)
{
    return {from.isValid() ? from.toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral(""),
            to.isValid() ? to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("~")};
}

} // namespace RunQueries
