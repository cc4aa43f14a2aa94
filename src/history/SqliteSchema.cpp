#include "history/SqliteSchema.h"

namespace SqliteSchema {

namespace {

// The Monday of a stored start time's week ("" for a start that is not a time).
const QString kMondayOf = QStringLiteral("coalesce(date(substr(%1, 1, 10), '-6 days', 'weekday 1'), '')");
// The comparable runs r of the row %1 of class_weeks.
const QString kWeekRuns = QStringLiteral(
    "r.class_name = %1.class_name AND r.user_key = %1.user_key AND r.drill = %1.drill AND r.course = "
    "%1.course "
    "AND r.time_mode = %1.time_mode AND r.started_at >= %1.monday "
    "AND r.started_at < coalesce(date(%1.monday, '+7 days'), '0') AND (r.time_mode = 2 OR r.ending = 0)");
// The row of class_weeks of the run taken away.
const QString kOldWeek =
    QStringLiteral("class_name = OLD.class_name AND user_key = OLD.user_key AND drill = OLD.drill "
                   "AND course = OLD.course AND time_mode = OLD.time_mode AND monday = ") +
    kMondayOf.arg(QStringLiteral("OLD.started_at"));

} // namespace

const std::vector<Step>& steps()
{
    static const std::vector<Step> steps{
        {1,
         {QStringLiteral("CREATE TABLE runs ("
                         "id INTEGER PRIMARY KEY,"
                         "user_key BLOB NOT NULL,"     // the name folded as the settings file folds it
                         "user_name TEXT NOT NULL,"    // the name as it was signed in
                         "drill INTEGER NOT NULL,"     // a Drill
                         "course INTEGER NOT NULL,"    // 0-based, as in the setup dialog's list
                         "time_mode INTEGER NOT NULL," // 0 thirty seconds, 1 one minute, 2 unlimited
                         "ending INTEGER NOT NULL,"    // 0 the time ran out, 1 EXIT
                         "started_at TEXT NOT NULL,"   // local time, yyyy-MM-ddTHH:mm:ss
                         "seconds INTEGER NOT NULL,"
                         "hits INTEGER NOT NULL,"
                         "misses INTEGER NOT NULL,"
                         "score INTEGER NOT NULL,"
                         "key_counts BLOB NOT NULL)"), // see KeyCounts
          QStringLiteral("CREATE INDEX runs_by_user ON runs (user_key, id)"),
          QStringLiteral("CREATE INDEX runs_by_course ON runs (user_key, drill, course, time_mode, id)"),
          // Each user's number of runs, kept beside them in the same transactions, so the report
          // need not count a long history.
          QStringLiteral(
              "CREATE TABLE user_runs (user_key BLOB PRIMARY KEY, runs INTEGER NOT NULL) WITHOUT ROWID")}},
        // Each run gets the uid it was given when it ended (runs kept before have none), so that a run
        // handed over twice is kept once; the Japanese drill's list and input way; users are told apart
        // by class.
        {2,
         {QStringLiteral("ALTER TABLE runs ADD COLUMN run_uid TEXT"),
          QStringLiteral("ALTER TABLE runs ADD COLUMN list_name TEXT NOT NULL DEFAULT ''"),
          QStringLiteral(
              "ALTER TABLE runs ADD COLUMN input_way INTEGER NOT NULL DEFAULT 0"), // 0 romaji, 1 kana
          QStringLiteral("ALTER TABLE runs ADD COLUMN class_name TEXT NOT NULL DEFAULT ''"),
          QStringLiteral("CREATE UNIQUE INDEX runs_by_uid ON runs (run_uid)"),
          QStringLiteral("DROP INDEX runs_by_user"), QStringLiteral("DROP INDEX runs_by_course"),
          QStringLiteral("CREATE INDEX runs_by_user ON runs (class_name, user_key, id)"),
          QStringLiteral(
              "CREATE INDEX runs_by_course ON runs (class_name, user_key, drill, course, time_mode, id)"),
          QStringLiteral("CREATE TABLE user_runs_by_class (class_name TEXT NOT NULL, user_key BLOB NOT NULL, "
                         "runs INTEGER NOT NULL, PRIMARY KEY (class_name, user_key)) WITHOUT ROWID"),
          QStringLiteral("INSERT INTO user_runs_by_class SELECT '', user_key, runs FROM user_runs"),
          QStringLiteral("DROP TABLE user_runs"),
          QStringLiteral("ALTER TABLE user_runs_by_class RENAME TO user_runs")}},
        // A class's runs in the order they started, read without sorting them: the class view. About
        // 40 bytes a run.
        {3, {QStringLiteral("CREATE INDEX runs_by_class ON runs (class_name, started_at)")}},
        // The Japanese drill's kana typed in full (its speed, as the levels and assignments measure it),
        // and the levels (級) passed: each user's first pass of each level, with the run that passed it
        // (the run's figures are the run's).
        {4,
         {QStringLiteral("ALTER TABLE runs ADD COLUMN kana INTEGER NOT NULL DEFAULT 0"),
          QStringLiteral("CREATE TABLE level_passes (class_name TEXT NOT NULL, user_key BLOB NOT NULL, "
                         "family INTEGER NOT NULL, level TEXT NOT NULL, run_uid TEXT NOT NULL, "
                         "PRIMARY KEY (class_name, user_key, family, level)) "
                         "WITHOUT ROWID")}},
        // The assignments (課題) set for a class: on a home PC anyone may set them.
        {5,
         {QStringLiteral("CREATE TABLE assignments (uid TEXT PRIMARY KEY, class_name TEXT NOT NULL, "
                         "title TEXT NOT NULL, drill INTEGER NOT NULL, course INTEGER NOT NULL, "
                         "list_name TEXT NOT NULL, input_way INTEGER NOT NULL, time_mode INTEGER NOT NULL, "
                         "goal INTEGER NOT NULL, target INTEGER NOT NULL, level TEXT NOT NULL, "
                         "first_day TEXT NOT NULL, last_day TEXT NOT NULL, closed INTEGER NOT NULL, "
                         "changed_at TEXT NOT NULL)"),
          QStringLiteral("CREATE INDEX assignments_by_class ON assignments (class_name, first_day)")}},
        // The time of each key's hits (see KeyTimes), beside its counts so that what reads the counts
        // alone is unchanged; NULL for the runs kept before.
        {6, {QStringLiteral("ALTER TABLE runs ADD COLUMN key_times BLOB")}},
        // The class view's figures read from sums kept beside the runs, so that reading them costs what
        // the pupils and weeks do, not the runs: each pupil's runs, time and keys typed a day, and each
        // pupil's comparable runs of a choice a week (runs, score sum, best). Triggers keep them in the
        // same transactions as the runs, erasures included. Two indexes read each pupil's latest runs
        // by start (of a choice, and of any).
        {7,
         {QStringLiteral("CREATE INDEX runs_by_pupil_time ON runs (class_name, user_key, started_at)"),
          QStringLiteral("CREATE INDEX runs_by_choice_time ON runs "
                         "(class_name, user_key, drill, course, time_mode, started_at)"),
          QStringLiteral("CREATE TABLE class_days (class_name TEXT NOT NULL, user_key BLOB NOT NULL, "
                         "day TEXT NOT NULL, runs INTEGER NOT NULL, seconds INTEGER NOT NULL, "
                         "hits INTEGER NOT NULL, misses INTEGER NOT NULL, "
                         "PRIMARY KEY (class_name, user_key, day)) WITHOUT ROWID"),
          QStringLiteral(
              "CREATE TABLE class_weeks (class_name TEXT NOT NULL, user_key BLOB NOT NULL, "
              "drill INTEGER NOT NULL, course INTEGER NOT NULL, time_mode INTEGER NOT NULL, "
              "monday TEXT NOT NULL, runs INTEGER NOT NULL, score_sum INTEGER NOT NULL, "
              "best INTEGER NOT NULL, best_runs INTEGER NOT NULL, " // best_runs: the runs that scored best
              "PRIMARY KEY (class_name, user_key, drill, course, time_mode, monday)) WITHOUT ROWID"),
          QStringLiteral("INSERT INTO class_days SELECT class_name, user_key, substr(started_at, 1, 10), "
                         "count(*), sum(max(0, seconds)), sum(max(0, hits)), sum(max(0, misses)) "
                         "FROM runs GROUP BY 1, 2, 3"),
          QStringLiteral("INSERT INTO class_weeks SELECT class_name, user_key, drill, course, time_mode, ") +
              kMondayOf.arg(QStringLiteral("started_at")) +
              QStringLiteral(
                  ", count(*), sum(score), max(score), 0 FROM runs WHERE time_mode = 2 OR ending = 0 "
                  "GROUP BY 1, 2, 3, 4, 5, 6"),
          QStringLiteral("UPDATE class_weeks SET best_runs = (SELECT count(*) FROM runs AS r WHERE ") +
              kWeekRuns.arg(QStringLiteral("class_weeks")) +
              QStringLiteral(" AND r.score = class_weeks.best)"),
          QStringLiteral(
              "CREATE TRIGGER runs_summed AFTER INSERT ON runs BEGIN "
              "INSERT INTO class_days VALUES (NEW.class_name, NEW.user_key, "
              "substr(NEW.started_at, 1, 10), 1, max(0, NEW.seconds), max(0, NEW.hits), "
              "max(0, NEW.misses)) ON CONFLICT DO UPDATE SET runs = runs + 1, "
              "seconds = seconds + excluded.seconds, hits = hits + excluded.hits, "
              "misses = misses + excluded.misses; "
              "INSERT INTO class_weeks SELECT NEW.class_name, NEW.user_key, NEW.drill, NEW.course, "
              "NEW.time_mode, ") +
              kMondayOf.arg(QStringLiteral("NEW.started_at")) +
              QStringLiteral(", 1, NEW.score, NEW.score, 1 WHERE NEW.time_mode = 2 OR NEW.ending = 0 "
                             "ON CONFLICT DO UPDATE SET runs = runs + 1, score_sum = score_sum + "
                             "excluded.score_sum, best_runs = CASE WHEN excluded.best > best THEN 1 "
                             "WHEN excluded.best = best THEN best_runs + 1 ELSE best_runs END, "
                             "best = max(best, excluded.best); END"),
          // A run taken away: its day and week lose it. The week's best is read again from the runs left
          // only when the last run of that score went, so that erasing a week of many runs costs no more
          // than the runs.
          QStringLiteral(
              "CREATE TRIGGER runs_unsummed AFTER DELETE ON runs BEGIN "
              "UPDATE class_days SET runs = runs - 1, seconds = seconds - max(0, OLD.seconds), "
              "hits = hits - max(0, OLD.hits), misses = misses - max(0, OLD.misses) "
              "WHERE class_name = OLD.class_name AND user_key = OLD.user_key "
              "AND day = substr(OLD.started_at, 1, 10); "
              "DELETE FROM class_days WHERE class_name = OLD.class_name AND user_key = OLD.user_key "
              "AND day = substr(OLD.started_at, 1, 10) AND runs <= 0; "
              "UPDATE class_weeks SET runs = runs - 1, score_sum = score_sum - OLD.score, "
              "best_runs = best_runs - (OLD.score = best) WHERE (OLD.time_mode = 2 OR OLD.ending = 0) AND ") +
              kOldWeek + QStringLiteral("; DELETE FROM class_weeks WHERE runs <= 0 AND ") + kOldWeek +
              QStringLiteral(
                  "; UPDATE class_weeks SET best = coalesce((SELECT max(r.score) FROM runs AS r WHERE ") +
              kWeekRuns.arg(QStringLiteral("class_weeks")) +
              QStringLiteral("), 0) WHERE best_runs <= 0 AND ") + kOldWeek +
              QStringLiteral("; UPDATE class_weeks SET best_runs = (SELECT count(*) FROM runs AS r WHERE ") +
              kWeekRuns.arg(QStringLiteral("class_weeks")) +
              QStringLiteral(" AND r.score = class_weeks.best) WHERE best_runs <= 0 AND ") + kOldWeek +
              QStringLiteral("; END")}},
    };
    return steps;
}

} // namespace SqliteSchema
