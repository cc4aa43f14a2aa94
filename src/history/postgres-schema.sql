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
-- Who may write what. The server, not the PC, decides a login role's class and the names it may
-- write; identity is the login (session_user), which SET ROLE cannot change.
CREATE TABLE kibarin_roster (
  role_name name PRIMARY KEY,             -- a pupils' login role
  class_name text NOT NULL CHECK (char_length(class_name) <= 64), -- the only class it writes runs of
  shared boolean NOT NULL DEFAULT false   -- one class role used by several pupils
);
-- A pupil's own role (not shared) writes the names bound to it: the first name it records binds it,
-- unless scripts/class-server bound one. A name bound to one role is no other role's of that class.
CREATE TABLE kibarin_roster_names (
  role_name name REFERENCES kibarin_roster ON DELETE CASCADE,
  user_key bytea,
  user_name text,
  PRIMARY KEY (role_name, user_key)
);
-- What is left of an erased run: its uid is never stored again.
CREATE TABLE run_tombstones (
  run_uid text PRIMARY KEY,
  class_name text,
  user_key bytea,
  recorded_by name,
  started_at text COLLATE "C",
  erased_at timestamptz,
  erased_by name
);
CREATE INDEX run_tombstones_by_class ON run_tombstones (class_name, started_at);
ALTER TABLE runs ALTER COLUMN recorded_by SET DEFAULT session_user;

CREATE FUNCTION kibarin_my_class() RETURNS text LANGUAGE sql STABLE SECURITY DEFINER
  AS $$ SELECT class_name FROM kibarin_roster WHERE role_name = session_user $$;

-- A name as the settings file matches it, for the texts the program can send for one user key:
-- surrounding blanks dropped, A-Z as a-z.
CREATE FUNCTION kibarin_folded(p text) RETURNS text LANGUAGE sql IMMUTABLE
  AS $$ SELECT translate(btrim(p, E' \t'), 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz') $$;

-- May the login write a run of this class under this name? A pupil's own role writes its bound
-- name alone, spelt as the program may spell it. Volatile, so that it sees the name the insert's
-- own trigger has just bound.
CREATE FUNCTION kibarin_may_write(p_class text, p_user_key bytea, p_user_name text) RETURNS boolean
  LANGUAGE plpgsql VOLATILE SECURITY DEFINER AS $$
DECLARE
  me kibarin_roster%ROWTYPE;
BEGIN
  SELECT * INTO me FROM kibarin_roster WHERE role_name = session_user;
  IF NOT FOUND OR p_class IS DISTINCT FROM me.class_name THEN
    RETURN false;
  END IF;
  IF NOT me.shared THEN
    RETURN EXISTS (SELECT FROM kibarin_roster_names
                   WHERE role_name = session_user AND user_key = p_user_key
                     AND kibarin_folded(user_name) = kibarin_folded(p_user_name));
  END IF;
  RETURN NOT EXISTS (SELECT FROM kibarin_roster_names n JOIN kibarin_roster r USING (role_name)
                     WHERE r.class_name = p_class AND n.user_key = p_user_key);
END $$;

-- Before a run goes in: an erased uid is skipped (so a PC's journal of it empties rather than
-- trying for ever), and a pupil's own role without a name takes this run's name, when no other
-- role of the class has it.
CREATE FUNCTION kibarin_run_arrives() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
  me kibarin_roster%ROWTYPE;
BEGIN
  IF EXISTS (SELECT FROM run_tombstones WHERE run_uid = NEW.run_uid) THEN
    RETURN NULL;
  END IF;
  SELECT * INTO me FROM kibarin_roster WHERE role_name = session_user;
  IF FOUND AND NOT me.shared AND NEW.class_name = me.class_name
     AND NOT EXISTS (SELECT FROM kibarin_roster_names WHERE role_name = session_user) THEN
    -- One binding at a time in a class.
    PERFORM FROM kibarin_roster WHERE class_name = me.class_name ORDER BY role_name FOR UPDATE;
    IF NOT EXISTS (SELECT FROM kibarin_roster_names WHERE role_name = session_user)
       AND NOT EXISTS (SELECT FROM kibarin_roster_names n JOIN kibarin_roster r USING (role_name)
                       WHERE r.class_name = me.class_name AND n.user_key = NEW.user_key) THEN
      INSERT INTO kibarin_roster_names VALUES (session_user, NEW.user_key, NEW.user_name);
    END IF;
  END IF;
  RETURN NEW;
END $$;
CREATE TRIGGER runs_arrive BEFORE INSERT ON runs FOR EACH ROW EXECUTE FUNCTION kibarin_run_arrives();

-- Erasing a user's runs, leaving their tombstones. A pupil's own role erases what it recorded; a
-- class role shared by several pupils cannot tell them apart and erases nothing (the teacher
-- does, with kibarin_erase_pupil_runs); a role that may delete from runs (the owner of a
-- one-person server) erases them all.
CREATE FUNCTION kibarin_erase_runs(p_class text, p_user_key bytea) RETURNS bigint
  LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
  me kibarin_roster%ROWTYPE;
  erased bigint;
  everyone boolean;
BEGIN
  SELECT * INTO me FROM kibarin_roster WHERE role_name = session_user;
  IF FOUND AND me.shared THEN
    RAISE EXCEPTION 'kibarin: a class role shared by several pupils cannot erase runs'
      USING ERRCODE = 'KB001';
  END IF;
  everyone := NOT FOUND;
  IF everyone AND NOT has_table_privilege(session_user, 'runs', 'DELETE') THEN
    RAISE EXCEPTION 'permission denied to erase runs' USING ERRCODE = '42501';
  END IF;
  WITH gone AS (
    DELETE FROM runs WHERE class_name = p_class AND user_key = p_user_key
      AND (everyone OR recorded_by = session_user)
    RETURNING run_uid, class_name, user_key, recorded_by, started_at
  ), kept AS (
    INSERT INTO run_tombstones SELECT run_uid, class_name, user_key, recorded_by, started_at,
      now(), session_user FROM gone ON CONFLICT DO NOTHING
  )
  SELECT count(*) INTO erased FROM gone;
  RETURN erased;
END $$;

-- A teacher erases a pupil's runs of a class, whoever recorded them.
CREATE FUNCTION kibarin_erase_pupil_runs(p_class text, p_user_key bytea) RETURNS bigint
  LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
  erased bigint;
BEGIN
  IF NOT has_table_privilege(session_user, 'runs', 'DELETE')
     AND NOT (EXISTS (SELECT FROM pg_roles WHERE rolname = 'kibarin_teachers')
              AND pg_has_role(session_user, 'kibarin_teachers', 'MEMBER')) THEN
    RAISE EXCEPTION 'permission denied to erase a pupil''s runs' USING ERRCODE = '42501';
  END IF;
  WITH gone AS (
    DELETE FROM runs WHERE class_name = p_class AND user_key = p_user_key
    RETURNING run_uid, class_name, user_key, recorded_by, started_at
  ), kept AS (
    INSERT INTO run_tombstones SELECT run_uid, class_name, user_key, recorded_by, started_at,
      now(), session_user FROM gone ON CONFLICT DO NOTHING
  )
  SELECT count(*) INTO erased FROM gone;
  RETURN erased;
END $$;

-- The ranges a real run can have. A local time yyyy-MM-ddTHH:mm:ss of a real day, years 2000..2200.
CREATE FUNCTION kibarin_local_time_ok(p text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  IF p IS NULL OR p !~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$' THEN
    RETURN false;
  END IF;
  IF substr(p, 1, 4)::int NOT BETWEEN 2000 AND 2200 THEN
    RETURN false;
  END IF;
  PERFORM make_timestamp(substr(p, 1, 4)::int, substr(p, 6, 2)::int, substr(p, 9, 2)::int,
                         substr(p, 12, 2)::int, substr(p, 15, 2)::int, substr(p, 18, 2)::int);
  RETURN substr(p, 12, 2)::int < 24 AND substr(p, 18, 2)::int < 60;
EXCEPTION WHEN others THEN
  RETURN false;
END $$;
-- The key counts (see KeyCounts) decode cleanly, and no more keys were asked than were judged, and one.
CREATE FUNCTION kibarin_key_counts_ok(p bytea, p_typed integer) RETURNS boolean
  LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  at integer := 0;
  len integer := length(p);
  asks bigint := 0;
  n bigint;
  b integer;
  shift integer;
  part integer;
BEGIN
  IF p IS NULL THEN
    RETURN false;
  END IF;
  WHILE at < len LOOP
    b := get_byte(p, at);
    at := at + 1;
    IF b < 1 OR b > 48 THEN
      RETURN false;
    END IF;
    FOR part IN 1..2 LOOP
      n := 0;
      shift := 0;
      LOOP
        IF at >= len OR shift >= 35 THEN
          RETURN false;
        END IF;
        b := get_byte(p, at);
        at := at + 1;
        n := n + ((b & 127)::bigint << shift);
        shift := shift + 7;
        EXIT WHEN b < 128;
      END LOOP;
      IF n > 2147483647 THEN
        RETURN false;
      END IF;
      IF part = 1 THEN
        asks := asks + n;
      END IF;
    END LOOP;
  END LOOP;
  RETURN asks <= p_typed::bigint + 1;
END $$;

-- The old rows are kept as they are: each rule is checked on every new row (NOT VALID), and
-- validated over the old rows wherever they keep it.
ALTER TABLE runs
  ADD CONSTRAINT runs_uid_form CHECK (run_uid ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$') NOT VALID,
  ADD CONSTRAINT runs_class_length CHECK (char_length(class_name) <= 64) NOT VALID,
  ADD CONSTRAINT runs_user_name CHECK (user_name <> '' AND char_length(user_name) <= 255) NOT VALID,
  ADD CONSTRAINT runs_drill CHECK (drill IN (0, 1, 2)) NOT VALID,
  ADD CONSTRAINT runs_course CHECK (course >= 0 AND course <= CASE drill WHEN 0 THEN 7 WHEN 1 THEN 8 ELSE 63 END) NOT VALID,
  ADD CONSTRAINT runs_input_way CHECK (input_way = CASE WHEN drill = 2 THEN course % 2 ELSE 0 END) NOT VALID,
  ADD CONSTRAINT runs_list_name CHECK (char_length(list_name) <= 100 AND (drill = 2 OR list_name = '')) NOT VALID,
  ADD CONSTRAINT runs_time_mode CHECK (time_mode IN (0, 1, 2)) NOT VALID,
  ADD CONSTRAINT runs_ending CHECK (ending = 1 OR (ending = 0 AND time_mode IN (0, 1))) NOT VALID,
  ADD CONSTRAINT runs_seconds CHECK (CASE time_mode
    WHEN 0 THEN seconds BETWEEN 0 AND 30 AND (ending <> 0 OR seconds = 30)
    WHEN 1 THEN seconds BETWEEN 0 AND 60 AND (ending <> 0 OR seconds = 60)
    ELSE seconds BETWEEN 0 AND 604800 END) NOT VALID,
  ADD CONSTRAINT runs_counts CHECK (hits BETWEEN 0 AND 32767 AND misses BETWEEN 0 AND 32767) NOT VALID,
  ADD CONSTRAINT runs_score CHECK (score = greatest(0, hits - misses)) NOT VALID,
  ADD CONSTRAINT runs_speed CHECK (hits + misses <= 20 * (seconds + 1)) NOT VALID,
  ADD CONSTRAINT runs_started_at CHECK (kibarin_local_time_ok(started_at)) NOT VALID,
  -- Once a counter stopped at its top the keys go on being counted, as fast as a run can go.
  ADD CONSTRAINT runs_key_counts CHECK (kibarin_key_counts_ok(key_counts, CASE WHEN hits = 32767 OR misses = 32767
    THEN 20 * (seconds + 1) ELSE hits + misses END)) NOT VALID;
DO $$
DECLARE
  rule record;
BEGIN
  FOR rule IN SELECT conname FROM pg_constraint
              WHERE conrelid = 'runs'::regclass AND contype = 'c' AND NOT convalidated LOOP
    BEGIN
      EXECUTE format('ALTER TABLE runs VALIDATE CONSTRAINT %I', rule.conname);
    EXCEPTION WHEN check_violation THEN
      NULL; -- an old row breaks it: the rule holds for new rows only
    END;
  END LOOP;
  -- The functions find only this schema's tables, whatever the caller's search path.
  FOR rule IN SELECT p.oid::regprocedure AS f FROM pg_proc p
              WHERE p.pronamespace = current_schema()::regnamespace AND p.proname LIKE 'kibarin\_%' LOOP
    EXECUTE format('ALTER FUNCTION %s SET search_path = %I, pg_temp', rule.f, current_schema());
  END LOOP;
END $$;
REVOKE EXECUTE ON FUNCTION kibarin_erase_runs(text, bytea), kibarin_erase_pupil_runs(text, bytea) FROM PUBLIC;
-- version 3
-- The Japanese drill's kana typed in full: its speed, as the levels and assignments measure it.
ALTER TABLE runs ADD COLUMN kana integer NOT NULL DEFAULT 0;
-- Old rows are kept as they are, as the rules of version 2.
ALTER TABLE runs ADD CONSTRAINT runs_kana CHECK (kana BETWEEN 0 AND hits) NOT VALID;
-- The levels (級) passed: each user's first pass of each level, with the run that passed it.
-- Erasing the run erases the pass.
CREATE TABLE level_passes (
  class_name text NOT NULL,
  user_key bytea NOT NULL,
  family integer NOT NULL CHECK (family IN (0, 1, 2)), -- 0 position and word, 1 Japanese in romaji, 2 in kana
  level text NOT NULL CHECK (char_length(level) BETWEEN 1 AND 20),
  run_uid text NOT NULL REFERENCES runs (run_uid) ON DELETE CASCADE,
  recorded_by name NOT NULL DEFAULT session_user,
  PRIMARY KEY (class_name, user_key, family, level)
);
CREATE INDEX level_passes_by_run ON level_passes (run_uid);
-- The assignments (課題) a teacher sets for a class; the class's pupils read them (scripts/class-server
-- gives the rights: teachers write, a pupil's login reads its own class's, by kibarin_my_class()).
CREATE TABLE assignments (
  uid text PRIMARY KEY CHECK (uid ~ '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'),
  class_name text NOT NULL CHECK (char_length(class_name) <= 64),
  title text NOT NULL CHECK (char_length(title) BETWEEN 1 AND 200),
  drill integer NOT NULL CHECK (drill IN (0, 1, 2)),
  course integer NOT NULL CHECK (course >= 0 AND course <= CASE drill WHEN 0 THEN 7 WHEN 1 THEN 8 ELSE 63 END),
  list_name text NOT NULL CHECK (char_length(list_name) <= 100),
  input_way integer NOT NULL CHECK (input_way IN (0, 1)),
  time_mode integer NOT NULL CHECK (time_mode IN (0, 1, 2)),
  goal integer NOT NULL CHECK (goal IN (0, 1, 2, 3)),
  target integer NOT NULL CHECK (target BETWEEN 0 AND 100000),
  level text NOT NULL CHECK (char_length(level) <= 20),
  first_day text COLLATE "C" NOT NULL,
  last_day text COLLATE "C" NOT NULL,
  closed integer NOT NULL CHECK (closed IN (0, 1)),
  changed_at text COLLATE "C" NOT NULL,
  set_by name NOT NULL DEFAULT session_user
);
CREATE INDEX assignments_by_class ON assignments (class_name, first_day);
-- version 4
-- The time of each key's hits (see KeyTimes); NULL for the runs kept before. The weak-key drill's
-- runs are drill 3, their course the keys practised (0 keys, 1 ローマ字, 2 かな, 3 words).
ALTER TABLE runs ADD COLUMN key_times bytea;
ALTER TABLE runs
  ADD CONSTRAINT runs_key_times_size CHECK (octet_length(key_times) <= 528),
  DROP CONSTRAINT runs_drill,
  ADD CONSTRAINT runs_drill CHECK (drill IN (0, 1, 2, 3)) NOT VALID,
  DROP CONSTRAINT runs_course,
  ADD CONSTRAINT runs_course CHECK (course >= 0 AND course <= CASE drill WHEN 0 THEN 7 WHEN 1 THEN 8 WHEN 3 THEN 3 ELSE 63 END) NOT VALID;
-- version 5
-- The class view's figures read from sums kept beside the runs, so that reading them costs what the
-- pupils and weeks do, not the runs: each pupil's runs, time and keys typed a day, and each pupil's
-- comparable runs of a choice a week (in a timed mode those that went their full time, in the
-- unlimited mode every run): runs, score sum, best. Written only by the trigger below (as the
-- schema's owner), read by teachers (scripts/class-server gives the rights). Two indexes read each
-- pupil's latest runs by start (of a choice, and of any).
CREATE INDEX runs_by_pupil_time ON runs (class_name, user_key, started_at, id);
CREATE INDEX runs_by_choice_time ON runs (class_name, user_key, drill, course, time_mode, started_at, id);
CREATE TABLE class_days (
  class_name text NOT NULL,
  user_key bytea NOT NULL,
  day text COLLATE "C" NOT NULL,          -- yyyy-MM-dd, the day the runs started on
  runs integer NOT NULL,
  seconds bigint NOT NULL,                -- each run's counted from 0 up, as are hits and misses
  hits bigint NOT NULL,
  misses bigint NOT NULL,
  PRIMARY KEY (class_name, user_key, day)
);
CREATE TABLE class_weeks (
  class_name text NOT NULL,
  user_key bytea NOT NULL,
  drill integer NOT NULL,
  course integer NOT NULL,
  time_mode integer NOT NULL,
  monday text COLLATE "C" NOT NULL,       -- yyyy-MM-dd, the Monday of the runs' week
  runs integer NOT NULL,
  score_sum bigint NOT NULL,
  best integer NOT NULL,
  best_runs integer NOT NULL,             -- the runs that scored best
  PRIMARY KEY (class_name, user_key, drill, course, time_mode, monday)
);
-- The Monday of a start time's week ('' for a start that is not a time).
CREATE FUNCTION kibarin_monday_of(p text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN kibarin_local_time_ok(p) THEN to_char(substr(p, 1, 10)::date
    - (extract(isodow FROM substr(p, 1, 10)::date)::integer - 1), 'YYYY-MM-DD') ELSE '' END
$$;
INSERT INTO class_days SELECT class_name, user_key, substr(started_at, 1, 10), count(*),
  sum(greatest(0, seconds)), sum(greatest(0, hits)), sum(greatest(0, misses))
  FROM runs GROUP BY 1, 2, 3;
INSERT INTO class_weeks SELECT class_name, user_key, drill, course, time_mode, kibarin_monday_of(started_at),
  count(*), sum(score), max(score), 0 FROM runs WHERE time_mode = 2 OR ending = 0 GROUP BY 1, 2, 3, 4, 5, 6;
-- The comparable runs of a row of class_weeks.
CREATE FUNCTION kibarin_week_runs(p_class text, p_user_key bytea, p_drill integer, p_course integer,
    p_time_mode integer, p_monday text) RETURNS SETOF runs LANGUAGE sql STABLE AS $$
  SELECT * FROM runs r WHERE r.class_name = p_class AND r.user_key = p_user_key AND r.drill = p_drill
    AND r.course = p_course AND r.time_mode = p_time_mode AND (r.time_mode = 2 OR r.ending = 0)
    AND r.started_at >= p_monday
    AND r.started_at < CASE WHEN p_monday = '' THEN '~' ELSE to_char(p_monday::date + 7, 'YYYY-MM-DD') END
    AND kibarin_monday_of(r.started_at) = p_monday
$$;
UPDATE class_weeks w SET best_runs = (SELECT count(*) FROM kibarin_week_runs(w.class_name, w.user_key, w.drill,
  w.course, w.time_mode, w.monday) r WHERE r.score = w.best);
-- A run added or taken away (an erasure): its day and week follow; a week's best is read again from
-- the runs left (a week's few runs, through runs_by_choice_time).
CREATE FUNCTION kibarin_run_summed() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$
DECLARE
  week text;
  left_runs integer;
  left_best integer;
  new_best integer;
BEGIN
  IF TG_OP = 'INSERT' THEN
    INSERT INTO class_days VALUES (NEW.class_name, NEW.user_key, substr(NEW.started_at, 1, 10), 1,
      greatest(0, NEW.seconds), greatest(0, NEW.hits), greatest(0, NEW.misses))
    ON CONFLICT (class_name, user_key, day) DO UPDATE SET runs = class_days.runs + 1,
      seconds = class_days.seconds + excluded.seconds, hits = class_days.hits + excluded.hits,
      misses = class_days.misses + excluded.misses;
    IF NEW.time_mode = 2 OR NEW.ending = 0 THEN
      INSERT INTO class_weeks VALUES (NEW.class_name, NEW.user_key, NEW.drill, NEW.course, NEW.time_mode,
        kibarin_monday_of(NEW.started_at), 1, NEW.score, NEW.score, 1)
      ON CONFLICT (class_name, user_key, drill, course, time_mode, monday) DO UPDATE SET
        runs = class_weeks.runs + 1, score_sum = class_weeks.score_sum + excluded.score_sum,
        best_runs = CASE WHEN excluded.best > class_weeks.best THEN 1
          WHEN excluded.best = class_weeks.best THEN class_weeks.best_runs + 1 ELSE class_weeks.best_runs END,
        best = greatest(class_weeks.best, excluded.best);
    END IF;
    RETURN NULL;
  END IF;
  UPDATE class_days SET runs = runs - 1, seconds = seconds - greatest(0, OLD.seconds),
    hits = hits - greatest(0, OLD.hits), misses = misses - greatest(0, OLD.misses)
    WHERE class_name = OLD.class_name AND user_key = OLD.user_key AND day = substr(OLD.started_at, 1, 10);
  DELETE FROM class_days WHERE class_name = OLD.class_name AND user_key = OLD.user_key
    AND day = substr(OLD.started_at, 1, 10) AND runs <= 0;
  IF OLD.time_mode = 2 OR OLD.ending = 0 THEN
    week := kibarin_monday_of(OLD.started_at);
    UPDATE class_weeks w SET runs = w.runs - 1, score_sum = w.score_sum - OLD.score,
      best_runs = w.best_runs - CASE WHEN OLD.score = w.best THEN 1 ELSE 0 END
      WHERE w.class_name = OLD.class_name AND w.user_key = OLD.user_key AND w.drill = OLD.drill
        AND w.course = OLD.course AND w.time_mode = OLD.time_mode AND w.monday = week
      RETURNING w.runs, w.best_runs INTO left_runs, left_best;
    IF left_runs <= 0 THEN
      DELETE FROM class_weeks w WHERE w.class_name = OLD.class_name AND w.user_key = OLD.user_key
        AND w.drill = OLD.drill AND w.course = OLD.course AND w.time_mode = OLD.time_mode AND w.monday = week;
    ELSIF left_best <= 0 THEN
      -- The week's best is read again only when the last run of that score went, so that erasing a
      -- week of many runs costs no more than the runs.
      SELECT max(r.score) INTO new_best
        FROM kibarin_week_runs(OLD.class_name, OLD.user_key, OLD.drill, OLD.course, OLD.time_mode, week) r;
      UPDATE class_weeks w SET best = coalesce(new_best, 0), best_runs = (SELECT count(*)
          FROM kibarin_week_runs(OLD.class_name, OLD.user_key, OLD.drill, OLD.course, OLD.time_mode, week) r
          WHERE r.score = new_best)
        WHERE w.class_name = OLD.class_name AND w.user_key = OLD.user_key AND w.drill = OLD.drill
          AND w.course = OLD.course AND w.time_mode = OLD.time_mode AND w.monday = week;
    END IF;
  END IF;
  RETURN NULL;
END $$;
CREATE TRIGGER runs_summed AFTER INSERT OR DELETE ON runs FOR EACH ROW EXECUTE FUNCTION kibarin_run_summed();
