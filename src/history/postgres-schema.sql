-- The practice history on a PostgreSQL server. Each "-- version N" line begins the step that
-- brings the schema from version N-1 to N; the program (and scripts/class-server) runs the steps a
-- database lacks, in one transaction, setting kibarin_schema.version to N after each.
-- version 1
CREATE TABLE kibarin_schema (version integer NOT NULL);
INSERT INTO kibarin_schema VALUES (0);
CREATE TABLE runs (
  id bigserial PRIMARY KEY,
  run_uid text NOT NULL UNIQUE,           -- given by the PC that ran it; a run delivered twice is kept once
  class_name text NOT NULL DEFAULT '',    -- the PC's class; users match within their class
  user_key bytea NOT NULL,                -- the name folded as the settings file folds it
  user_name text NOT NULL,                -- the name as it was signed in
  drill integer NOT NULL,                 -- 0 position, 1 word, 2 Japanese
  course integer NOT NULL,                -- 0-based, as in the setup dialog's list
  list_name text NOT NULL DEFAULT '',     -- the Japanese drill's list
  input_way integer NOT NULL DEFAULT 0,   -- the Japanese drill's input: 0 romaji, 1 kana
  time_mode integer NOT NULL,             -- 0 thirty seconds, 1 one minute, 2 unlimited
  ending integer NOT NULL,                -- 0 the time ran out, 1 EXIT
  started_at text COLLATE "C" NOT NULL,   -- local time, yyyy-MM-ddTHH:mm:ss, sorting as it reads
  seconds integer NOT NULL,
  hits integer NOT NULL,
  misses integer NOT NULL,
  score integer NOT NULL,
  key_counts bytea NOT NULL,              -- see KeyCounts
  recorded_by name NOT NULL DEFAULT current_user  -- the database role that delivered it
);
CREATE INDEX runs_by_user ON runs (class_name, user_key, id);
CREATE INDEX runs_by_course ON runs (class_name, user_key, drill, course, time_mode, id);
CREATE INDEX runs_by_class ON runs (class_name, started_at);
-- version 2
-- The time of each key's hits (see KeyTimes); NULL for the runs kept before.
ALTER TABLE runs ADD COLUMN key_times bytea
  CONSTRAINT runs_key_times_size CHECK (octet_length(key_times) <= 528);
