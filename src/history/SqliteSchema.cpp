#include "history/SqliteSchema.h"

namespace SqliteSchema {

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
    };
    return steps;
}

} // namespace SqliteSchema
