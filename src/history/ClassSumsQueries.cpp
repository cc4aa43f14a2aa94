// The class view's figures from the sums a history keeps beside its runs (class_days, class_weeks,
// kept by triggers in the file and on the server alike): the days' and weeks' sums, and each pupil's
// latest runs read through the indexes by start time. Only the days of a week the range cuts are
// read run by run.
#include "history/ClassSumsQueries.h"

#include "history/RunQueries.h"
#include "history/StoredTime.h"

#include <QHash>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>
#include <tuple>

namespace ClassSumsQueries {

namespace {

QString dayText(const QDate& day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate mondayOf(const QDate& date)
{
    return date.addDays(1 - date.dayOfWeek());
}

using PupilKey = QPair<QString, QByteArray>;
using ChoiceKey = std::tuple<int, int, int>;

} // namespace

QSqlError read(const QSqlDatabase& db, bool hinted, const QString& className, const QDate& from,
               const QDate& to, int latestScores, int keyRuns, ClassSums& sums)
{
    // SQLite is told the index to read each pupil's runs through, which it would not always choose.
    const auto hint = [hinted](const QString& index) {
        return hinted ? QStringLiteral("INDEXED BY ") + index + u' ' : QString();
    };
    const RunQueries::DayRange days = RunQueries::dayRange(from, to);
    const bool oneClass = !className.isEmpty();
    const QString ofClass = oneClass ? QStringLiteral("class_name = ? AND ") : QString();
    // The whole weeks of the range come from the weeks' sums: the Mondays from fullFrom up to
    // (without) fullPast; the days before and after them from the runs.
    const QString fullFrom = !from.isValid()         ? QString(QStringLiteral(""))
                             : from.dayOfWeek() == 1 ? dayText(from)
                                                     : dayText(mondayOf(from).addDays(7));
    const QString fullPast = !to.isValid()         ? QStringLiteral("~")
                             : to.dayOfWeek() == 7 ? dayText(mondayOf(to).addDays(7))
                                                   : dayText(mondayOf(to));
    const bool wholeWeeks = fullFrom < fullPast;
    std::vector<std::pair<QString, QString>> edges; // start time ranges read run by run
    if (wholeWeeks) {
        edges.emplace_back(days.first, fullFrom);
        edges.emplace_back(fullPast, days.past);
    } else {
        edges.emplace_back(days.first, days.past);
    }

    QSqlQuery query(db);
    query.setForwardOnly(true);
    const auto failed = [&query]() { return query.lastError(); };

    // The pupils: their days' sums.
    query.prepare(
        QStringLiteral("SELECT class_name, user_key, sum(runs), sum(seconds), sum(hits), sum(misses) "
                       "FROM class_days WHERE ") +
        ofClass + QStringLiteral("day >= ? AND day < ? GROUP BY class_name, user_key"));
    if (oneClass)
        query.addBindValue(className);
    query.addBindValue(days.first);
    query.addBindValue(days.past);
    if (!query.exec())
        return failed();
    QHash<PupilKey, size_t> pupilAt;
    while (query.next()) {
        ClassSums::Pupil pupil;
        pupil.className = query.value(0).toString();
        pupil.userKey = query.value(1).toByteArray();
        pupil.runs = query.value(2).toLongLong();
        pupil.seconds = query.value(3).toLongLong();
        pupil.hits = query.value(4).toLongLong();
        pupil.misses = query.value(5).toLongLong();
        if (pupil.runs <= 0)
            continue;
        pupilAt.insert({pupil.className, pupil.userKey}, sums.pupils.size());
        sums.pupils.push_back(std::move(pupil));
    }
    if (query.lastError().type() != QSqlError::NoError)
        return failed();

    // Each pupil's latest runs: the name as the latest spelt it, and the key counts.
    const int keyLimit = std::max(1, keyRuns);
    QSqlQuery latest(db);
    latest.setForwardOnly(true);
    latest.prepare(
        QStringLiteral("SELECT user_name, started_at, key_counts, key_times FROM runs ") +
        hint(QStringLiteral("runs_by_pupil_time")) +
        QStringLiteral(""
                       "WHERE class_name = ? AND user_key = ? AND started_at >= ? AND started_at < ? "
                       "ORDER BY started_at DESC, id DESC LIMIT ?"));
    QSqlQuery first(db);
    first.setForwardOnly(true);
    first.prepare(QStringLiteral("SELECT started_at FROM runs ") +
                  hint(QStringLiteral("runs_by_pupil_time")) +
                  QStringLiteral("WHERE class_name = ? "
                                 "AND user_key = ? AND started_at >= ? AND started_at < ? "
                                 "ORDER BY started_at, id LIMIT 1"));
    for (ClassSums::Pupil& pupil : sums.pupils) {
        for (QSqlQuery* each : {&latest, &first}) {
            each->addBindValue(pupil.className);
            each->addBindValue(pupil.userKey);
            each->addBindValue(days.first);
            each->addBindValue(days.past);
        }
        latest.addBindValue(keyLimit);
        // One query at a time: a server's connection answers one while its rows are read.
        if (!first.exec())
            return first.lastError();
        if (first.next())
            pupil.firstAt = StoredTime::parse(first.value(0).toString());
        first.finish();
        if (!latest.exec())
            return latest.lastError();
        // Newest first; the pupil's older half counts for "then", the newer half for "now" (of an odd
        // number the run in the middle for neither).
        std::vector<std::pair<QDateTime, KeyTally>> kept;
        while (latest.next()) {
            const QDateTime at = StoredTime::parse(latest.value(1).toString());
            if (kept.empty()) {
                pupil.name = latest.value(0).toString();
                pupil.lastAt = at;
            }
            KeyTally tally;
            KeyCounts::addTo(tally, latest.value(2).toByteArray());
            KeyTimes::addTo(tally, latest.value(3).toByteArray());
            kept.emplace_back(at, tally);
        }
        if (latest.lastError().type() != QSqlError::NoError)
            return latest.lastError();
        latest.finish();
        const size_t half = kept.size() / 2;
        for (size_t newer = 0; newer < kept.size(); ++newer) {
            const auto& [at, tally] = kept[newer];
            const size_t older = kept.size() - 1 - newer; // its place oldest first
            KeyWindow* side = older < half ? &sums.then : older >= kept.size() - half ? &sums.now : nullptr;
            KeyWindow& keys = sums.keys;
            keys.keys.addCounts(tally);
            if (side) {
                side->keys.addCounts(tally);
                ++side->runs;
            }
            if (keys.runs == 0 || at < keys.first)
                keys.first = at;
            if (keys.runs == 0 || at > keys.last)
                keys.last = at;
            ++keys.runs;
        }
    }

    // Each pupil's comparable runs of each choice, and each week's pupils' mean scores of each
    // choice: the whole weeks' sums, read once in their order, then the cut weeks' runs.
    std::map<std::pair<PupilKey, ChoiceKey>, std::pair<int, int>> choiceRuns; // runs, best
    std::map<std::pair<ChoiceKey, QString>, std::vector<double>> weekMeans;
    if (wholeWeeks) {
        query.prepare(QStringLiteral("SELECT class_name, user_key, drill, course, time_mode, monday, runs, "
                                     "score_sum, best FROM class_weeks WHERE ") +
                      ofClass + QStringLiteral("monday >= ? AND monday < ?"));
        if (oneClass)
            query.addBindValue(className);
        query.addBindValue(fullFrom);
        query.addBindValue(fullPast);
        if (!query.exec())
            return failed();
        std::pair<PupilKey, ChoiceKey> current;
        std::pair<int, int>* figures = nullptr;
        while (query.next()) {
            const ChoiceKey choice{query.value(2).toInt(), query.value(3).toInt(), query.value(4).toInt()};
            const int runs = query.value(6).toInt();
            const qint64 sum = query.value(7).toLongLong();
            const int best = query.value(8).toInt();
            if (runs <= 0)
                continue;
            // The rows come by pupil and choice: a pupil's choice is looked up once.
            const QString pupilClass = query.value(0).toString();
            const QByteArray userKey = query.value(1).toByteArray();
            if (!figures || current.second != choice || current.first.second != userKey ||
                current.first.first != pupilClass) {
                current = {{pupilClass, userKey}, choice};
                figures = &choiceRuns.try_emplace(current, 0, best).first->second;
            }
            figures->first += runs;
            figures->second = std::max(figures->second, best);
            weekMeans[{choice, query.value(5).toString()}].push_back(double(sum) / double(runs));
        }
        if (query.lastError().type() != QSqlError::NoError)
            return failed();
    }
    // The cut weeks' scores: a week's runs are all on one side of the whole weeks.
    std::map<std::pair<ChoiceKey, QString>, std::map<PupilKey, std::pair<qint64, int>>> cutWeeks;
    QStringList classes;
    if (oneClass) {
        classes.append(className);
    } else {
        for (const ClassSums::Pupil& pupil : sums.pupils) {
            if (!classes.contains(pupil.className))
                classes.append(pupil.className);
        }
    }
    query.prepare(QStringLiteral(
                      "SELECT class_name, user_key, drill, course, time_mode, started_at, score FROM runs ") +
                  hint(QStringLiteral("runs_by_class")) +
                  QStringLiteral("WHERE class_name = ? AND started_at >= ? AND started_at < ? "
                                 "AND (time_mode = 2 OR ending = 0)"));
    for (const QString& each : classes) {
        for (const auto& [start, past] : edges) {
            if (!(start < past))
                continue;
            query.addBindValue(each);
            query.addBindValue(start);
            query.addBindValue(past);
            if (!query.exec())
                return failed();
            while (query.next()) {
                const PupilKey pupil{query.value(0).toString(), query.value(1).toByteArray()};
                const ChoiceKey choice{query.value(2).toInt(), query.value(3).toInt(),
                                       query.value(4).toInt()};
                const int score = query.value(6).toInt();
                auto [found, added] = choiceRuns.try_emplace({pupil, choice}, 1, score);
                if (!added) {
                    ++found->second.first;
                    found->second.second = std::max(found->second.second, score);
                }
                const QDate day = StoredTime::parse(query.value(5).toString()).date();
                const QString monday = day.isValid() ? dayText(mondayOf(day)) : QString(QStringLiteral(""));
                auto& [sum, runs] = cutWeeks[{choice, monday}][pupil];
                sum += score;
                ++runs;
            }
            if (query.lastError().type() != QSqlError::NoError)
                return failed();
        }
    }

    // Each choice's latest scores.
    const int scoreLimit = std::max(1, latestScores);
    latest.prepare(
        QStringLiteral("SELECT score, started_at FROM runs ") + hint(QStringLiteral("runs_by_choice_time")) +
        QStringLiteral(""
                       "WHERE class_name = ? AND user_key = ? AND drill = ? AND course = ? "
                       "AND time_mode = ? AND started_at >= ? AND started_at < ? "
                       "AND (time_mode = 2 OR ending = 0) ORDER BY started_at DESC, id DESC LIMIT ?"));
    for (const auto& [key, figures] : choiceRuns) {
        const auto& [pupil, choice] = key;
        ClassSums::Choice found;
        found.className = pupil.first;
        found.userKey = pupil.second;
        found.choice = {static_cast<Drill>(std::get<0>(choice)), std::get<1>(choice), std::get<2>(choice)};
        found.runs = figures.first;
        found.best = figures.second;
        latest.addBindValue(found.className);
        latest.addBindValue(found.userKey);
        latest.addBindValue(std::get<0>(choice));
        latest.addBindValue(std::get<1>(choice));
        latest.addBindValue(std::get<2>(choice));
        latest.addBindValue(days.first);
        latest.addBindValue(days.past);
        latest.addBindValue(scoreLimit);
        if (!latest.exec())
            return latest.lastError();
        while (latest.next()) {
            if (found.latestScores.empty())
                found.latestAt = StoredTime::parse(latest.value(1).toString());
            found.latestScores.push_back(latest.value(0).toInt());
        }
        latest.finish();
        std::reverse(found.latestScores.begin(), found.latestScores.end());
        sums.choices.push_back(std::move(found));
    }

    // The weekly medians over the pupils' means.
    const auto medianOf = [](std::vector<double>& means) {
        std::sort(means.begin(), means.end());
        const size_t middle = means.size() / 2;
        return means.size() % 2 == 1 ? means[middle] : (means[middle - 1] + means[middle]) / 2.0;
    };
    const auto weekOf = [](const ChoiceKey& choice, const QString& monday, int pupils, double median) {
        return ClassSums::Week{
            {static_cast<Drill>(std::get<0>(choice)), std::get<1>(choice), std::get<2>(choice)},
            QDate::fromString(monday, QStringLiteral("yyyy-MM-dd")),
            pupils,
            median};
    };
    for (auto& [week, means] : weekMeans)
        sums.weeks.push_back(weekOf(week.first, week.second, int(means.size()), medianOf(means)));
    for (const auto& [week, pupils] : cutWeeks) {
        std::vector<double> means;
        for (const auto& [pupil, sum] : pupils)
            means.push_back(double(sum.first) / double(sum.second));
        sums.weeks.push_back(weekOf(week.first, week.second, int(means.size()), medianOf(means)));
    }
    return {};
}

} // namespace ClassSumsQueries
