// scripts/class-server on the tests' own server: the database, its schema and the roles, an older
// set-up brought up to date, and what each role may then do, through the program's own backend and
// through psql as a pupil who tries what the program never does.
#include "history/PostgresRunBackend.h"

#include "app/AppState.h"
#include "assignments/AssignmentProgress.h"
#include "assignments/ClassAssignments.h"
#include "history/HistoryStore.h"
#include "support/PostgresServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The class whose pupils share one login, room_a, so the server can't tell them apart. The tests
// use it wherever a shared role must behave differently from a pupil's own role.
const QString kClass = QStringLiteral("1年2組");
// The class in which each pupil has a login, p01 or p02, that is bound to one name by its first
// run.
const QString kOwnClass = QStringLiteral("3年1組");

// Builds a plausible thirty-second run from one number. The score is also the hit count and the
// offset of the start in seconds, so score 20 gives 20 hits and a start at 09:00:20. Different
// scores therefore give runs that can be told apart by figures and by time.
RunRecord run(const QString& className, const QString& user, int score)
{
    RunRecord r;
    // A fresh uid on each call makes two calls with equal arguments two runs. A test that hands
    // the same run over again has to keep the record and reuse it, as erasedRunsStayErased does.
    r.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    r.className = className;
    r.user = user;
    r.startedAt = QDateTime(QDate(2026, 12, 1), QTime(9, 0)).addSecs(score);
    r.seconds = 30;
    r.hits = score;
    r.score = score;
    r.keys.count(1, false);
    return r;
}

// A PC of a class, connected as one role.
struct As
{
    // Sets the class before the backend is made, since the backend is built on the same state. The
    // data folder stays empty unless a test fills it in, which decides whether a run the server
    // can't take is pending or failed.
    As(const QString& uri, const QString& className)
    {
        state.ClassName = className;
        history.useBackend(
            std::make_unique<PostgresRunBackend>(state, PostgresAddresses::parse(uri).address));
    }
    // Must stay declared before history: members are built in this order and destroyed in reverse,
    // and history is constructed from state.
    AppState state;
    HistoryStore history{state};
};

// An insert of every column, as a pupil would type it into psql.
QString insertRun(const QString& uid, const QString& className, const QString& keyHex, const QString& name,
                  const QString& figures)
{
    // The fifth placeholder takes the last twelve values as one ready piece of SQL, from drill to
    // key_counts, so a row can carry an ill-formed value such as a date that is no date. The other
    // columns, recorded_by among them, are left to the table's defaults. The arguments are filled
    // in by one call, so a percent sign inside a value is not taken for a placeholder.
    return QStringLiteral(
               "INSERT INTO runs (run_uid, class_name, user_key, user_name, drill, course, "
               "list_name, input_way, time_mode, ending, started_at, seconds, hits, misses, score, "
               "key_counts) VALUES ('%1', '%2', '\\x%3', '%4', %5)")
        .arg(uid, className, keyHex, name, figures);
}

// drill, course, list, input way, time mode, ending, start, seconds, hits, misses, score, key counts
const QString kHonest =
    QStringLiteral("0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 120, 4, 116, '\\x010a00'");

} // namespace

// The slots run in the order they are declared and share one database, so each builds on what the
// earlier ones left: the set-up and two old runs, then the names p01 and p02 take, then the
// erasures, and at last the new name of p02. Moving a slot, or adding a run in one, changes the
// counts expected further down.
class tst_ClassServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void upgradesAnOldSetUpInPlace();
    void pupilsSeeTheirOwnAndTeachersAll();
    // Qt Test calls this first and then runs the slot of the same name without _data once for each
    // row it adds.
    void hostilePupilIsRefused_data();
    void hostilePupilIsRefused();
    void erasedRunsStayErased();
    void tellsWhatIsWrongWithItsOptions();
    void teachersSetAssignmentsAndTheClassReadsThem();

private:
    // The address carries no password; it is looked up in the file that PGPASSFILE names.
    QString uriAs(const QString& role) const;
    // Returns what the script printed on both channels; a script that crashed gives exit code -1,
    // which no expected code matches.
    QString classServer(const QStringList& arguments, int* exitCode, const QByteArray& input = {});
    // psql as a login role; its exit code, and its messages in *output.
    int psqlAs(const QString& role, const QString& sql, QString* output, const QByteArray& input = {});
    QString keyHexOf(const QString& name) const;
    QString teachersReading();

    // Holds the password file for as long as the test object lives. PGPASSFILE points into it, so
    // the folder may not go away before the last connection.
    QTemporaryDir m_dir;
    // The process id in the name keeps two runs of this test on one server from using the same
    // database.
    const QString m_database = QStringLiteral("school_%1").arg(QCoreApplication::applicationPid());
    // One password serves the login roles of this test, so the password file needs a single line
    // for them besides the superuser's.
    const QString m_password = QStringLiteral("role-password");
};

void tst_ClassServer::initTestCase()
{
    // A failed check here makes Qt Test skip the remaining slots, so a server that did not start
    // is reported once and not by each test in turn.
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // The superuser's line and one for the login roles the test makes.
    const QString pass = m_dir.filePath(QStringLiteral("pgpass"));
    QVERIFY(server.writePasswordFile(pass, m_password));
    // The environment is inherited by the psql and class-server processes started later, and libpq
    // reads it in this process too. It has to be set before the first connection as one of the
    // roles.
    qputenv("PGPASSFILE", pass.toLocal8Bit());
}

QString tst_ClassServer::uriAs(const QString& role) const
{
    const PostgresServer& server = PostgresServer::shared();
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(role, server.host())
        .arg(server.port())
        .arg(m_database);
}

QString tst_ClassServer::classServer(const QStringList& arguments, int* exitCode, const QByteArray& input)
{
    const PostgresServer& server = PostgresServer::shared();
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    // What stands before the double dash is for the script itself; what follows tells it how to
    // reach the server, here as the superuser, who may create roles and change rights.
    script.start(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/scripts/class-server"),
                 arguments + QStringList{QStringLiteral("--"), QStringLiteral("-h"), server.host(),
                                         QStringLiteral("-p"), QString::number(server.port()),
                                         QStringLiteral("-U"), server.superuser()});
    script.write(input);
    // Closing the channel after the write gives the script an end of input. Without it a script
    // reading passwords from standard input would go on waiting for more lines.
    script.closeWriteChannel();
    script.waitForFinished(60000);
    *exitCode = script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
    return QString::fromUtf8(script.readAll());
}

int tst_ClassServer::psqlAs(const QString& role, const QString& sql, QString* output, const QByteArray& input)
{
    const PostgresServer& server = PostgresServer::shared();
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    // The options make the output comparable as plain text: no start-up file, no notices of
    // success, no headings or row counts, and columns joined by a bar, so two counts print as 1|1.
    // With ON_ERROR_STOP a failed statement shows in the exit code.
    psql.start(QStringLiteral("psql"),
               {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-A"),
                QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), server.host(),
                QStringLiteral("-p"), QString::number(server.port()), QStringLiteral("-U"), role,
                QStringLiteral("-d"), m_database, QStringLiteral("-c"), sql});
    // Only a COPY ... FROM STDIN reads this input; for other statements it is empty and the
    // channel is closed at once.
    psql.write(input);
    psql.closeWriteChannel();
    psql.waitForFinished(30000);
    *output = QString::fromUtf8(psql.readAll()).trimmed();
    return psql.exitStatus() == QProcess::NormalExit ? psql.exitCode() : -1;
}

QString tst_ClassServer::keyHexOf(const QString& name) const
{
    // Uses the program's own key function, so a row typed as SQL carries the key the program would
    // compute for that name. The hex digits come without the leading \x, which the SQL texts add.
    return QString::fromLatin1(RunOwner::keyOf(name).toHex());
}

// Every run the teacher's PC reads of both classes, as the class view reads them.
QString tst_ClassServer::teachersReading()
{
    // Connects anew on each call and gives one line per run with class, name, score and uid. An
    // added, removed or rescored run changes the text, which is how the refused statements are
    // shown to have left nothing behind.
    As teacher(uriAs(QStringLiteral("sensei")), kClass);
    QStringList seen;
    for (const QString& className : {kClass, kOwnClass}) {
        const bool read = teacher.history.forEachClassRun(className, {}, {}, [&](const RunRecord& r) {
            seen.append(QStringLiteral("%1/%2/%3/%4").arg(r.className, r.user).arg(r.score).arg(r.uid));
            return true;
        });
        // A failed reading returns a marked text instead of a short list. Two failed readings
        // could otherwise compare equal and pass for unchanged history.
        if (!read)
            return QStringLiteral("unread: ") + teacher.history.problem();
    }
    // Sorting makes the text independent of the order in which the server returns the runs.
    seen.sort();
    return seen.join(u'\n');
}

void tst_ClassServer::upgradesAnOldSetUpInPlace()
{
    // The database as the first version of the script left it: the first schema, a pupils' role that
    // may delete, CONNECT and TEMP left to everyone, and runs, one of them impossible.
    PostgresServer& server = PostgresServer::shared();
    // Roles belong to the whole server and may already exist from an earlier test, and CREATE ROLE
    // has no IF NOT EXISTS, hence the checks in a DO block. The passwords are set outside it, so a
    // role that was already there gets this test's password too. The role stranger is put in no
    // group: it stands for a login that has nothing to do with the school.
    const QString roles =
        QStringLiteral("DO $$ BEGIN "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kibarin_owner') THEN CREATE "
                       "ROLE kibarin_owner; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kibarin_pupils') THEN CREATE "
                       "ROLE kibarin_pupils; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'kibarin_teachers') THEN CREATE "
                       "ROLE kibarin_teachers; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'room_a') THEN CREATE ROLE "
                       "room_a LOGIN; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'sensei') THEN CREATE ROLE "
                       "sensei LOGIN; END IF; "
                       "IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'stranger') THEN CREATE ROLE "
                       "stranger LOGIN; END IF; "
                       "END $$; GRANT kibarin_pupils TO room_a; GRANT kibarin_teachers TO sensei; "
                       "ALTER ROLE room_a PASSWORD '%1'; ALTER ROLE sensei PASSWORD '%1'; ALTER ROLE "
                       "stranger PASSWORD '%1'")
            .arg(m_password);
    QVERIFY(server.psql(QStringLiteral("postgres"), roles));
    // A call of its own, because PostgreSQL refuses CREATE DATABASE inside a transaction, and
    // statements sent together in one string form one.
    QVERIFY(server.psql(QStringLiteral("postgres"),
                        QStringLiteral("CREATE DATABASE %1 OWNER kibarin_owner").arg(m_database)));
    // SET ROLE makes kibarin_owner the owner of the tables, though the superuser is connected.
    // Only the first schema step is applied and the version is put at 1, which leaves the later
    // steps for the script to make.
    QVERIFY(server.psql(m_database, QStringLiteral("SET ROLE kibarin_owner; ") +
                                        PostgresConnection::schemaSteps().at(0) +
                                        QStringLiteral("; UPDATE kibarin_schema SET version = 1")));
    // The DELETE right and the policies that look at recorded_by alone are what the script has to
    // replace. The right on the sequence is needed because each insert draws its id from it.
    QVERIFY(server.psql(
        m_database,
        QStringLiteral(
            "SET ROLE kibarin_owner; "
            "GRANT SELECT ON kibarin_schema TO kibarin_pupils, kibarin_teachers; "
            "GRANT SELECT, INSERT, DELETE ON runs TO kibarin_pupils; "
            "GRANT USAGE ON SEQUENCE runs_id_seq TO kibarin_pupils; "
            "GRANT SELECT ON runs TO kibarin_teachers; "
            "ALTER TABLE runs ENABLE ROW LEVEL SECURITY; "
            "CREATE POLICY pupils_own_runs ON runs TO kibarin_pupils "
            "USING (recorded_by = current_user) WITH CHECK (recorded_by = current_user); "
            "CREATE POLICY teachers_read_all ON runs FOR SELECT TO kibarin_teachers USING (true)")));
    QString output;
    // The second insert has a uid that is no uuid, a start that is no date, negative seconds and
    // counts, and a score of 1000000000. The first schema takes it, and the upgrade must then cope
    // with a stored row that breaks the newer rules.
    QCOMPARE(
        psqlAs(QStringLiteral("room_a"),
               insertRun(QStringLiteral("0c0c0c0c-0000-4000-8000-000000000001"), kClass,
                         keyHexOf(QStringLiteral("田中")), QStringLiteral("田中"), kHonest) +
                   QStringLiteral("; ") +
                   insertRun(QStringLiteral("not-a-uuid"), kClass, keyHexOf(QStringLiteral("佐藤")),
                             QStringLiteral("佐藤"),
                             QStringLiteral("0, 0, '', 0, 0, 0, 'not a date', -5, -1, -1, 1000000000, ''")),
               &output),
        0);
    // Shows the state before the upgrade: a login in none of the groups can connect and make a
    // temporary table. The checks after the upgrade mean something only because this worked.
    QCOMPARE(psqlAs(QStringLiteral("stranger"), QStringLiteral("CREATE TEMP TABLE t (x int)"), &output), 0);
    const QString oldRuns =
        QStringLiteral("SELECT string_agg(run_uid || ':' || score, ',' ORDER BY id) FROM runs");
    const QString before = server.value(m_database, oldRuns);
    // One comma means two runs joined, the honest one with score 116 and the impossible one. The
    // text is compared again after each run of the script.
    QCOMPARE(before.count(u','), 1);

    // A role option belongs to the class named before it: room_a goes to the first class as its
    // shared role, p01 and p02 to the second as pupils' own. The dash as password file means
    // standard input.
    const QStringList arguments{QStringLiteral("--database"),      m_database,
                                QStringLiteral("--class"),         kClass,
                                QStringLiteral("--class-role"),    QStringLiteral("room_a"),
                                QStringLiteral("--class"),         kOwnClass,
                                QStringLiteral("--own-role"),      QStringLiteral("p01"),
                                QStringLiteral("--own-role"),      QStringLiteral("p02"),
                                QStringLiteral("--teacher"),       QStringLiteral("sensei"),
                                QStringLiteral("--password-file"), QStringLiteral("-")};
    // The second pass runs the script on a database it has already brought up to date. It has to
    // succeed again and leave the old runs alone, because a school may run it each time it adds a
    // pupil.
    for (int time = 0; time < 2; ++time) {
        int exitCode = -1;
        const QString said =
            classServer(arguments, &exitCode, QStringLiteral("p01:%1\np02:%1\n").arg(m_password).toUtf8());
        QVERIFY2(exitCode == 0, qUtf8Printable(said));
        QVERIFY2(said.contains(QLatin1String("ready")), qUtf8Printable(said));
        // Messages such as those for objects that already exist would alarm whoever runs the
        // script, so the output must be free of them even on the second pass.
        QVERIFY2(!said.contains(QLatin1String("NOTICE")) && !said.contains(QLatin1String("ERROR")),
                 qUtf8Printable(said));
        QCOMPARE(server.value(m_database, oldRuns), before);
    }
    QCOMPARE(server.value(m_database, QStringLiteral("SELECT version FROM kibarin_schema")),
             QString::number(PostgresConnection::kSchemaVersion));
    // The script connects as the superuser, so a table it made or rebuilt without switching roles
    // would belong to the wrong owner.
    QCOMPARE(
        server.value(m_database, QStringLiteral("SELECT tableowner FROM pg_tables WHERE tablename = 'runs'")),
        QStringLiteral("kibarin_owner"));
    // The rights tightened: no one else connects or makes temporary tables, pupils delete nothing.
    QCOMPARE(
        server.value(m_database, QStringLiteral("SELECT has_database_privilege('stranger', '%1', 'CONNECT'), "
                                                "has_database_privilege('room_a', '%1', 'TEMP'), "
                                                "has_database_privilege('p01', '%1', 'CONNECT'), "
                                                "has_database_privilege('sensei', '%1', 'CONNECT'), "
                                                "has_table_privilege('room_a', 'runs', 'DELETE'), "
                                                "has_table_privilege('room_a', 'runs', 'INSERT')")
                                     .arg(m_database)),
        QStringLiteral("f|f|t|t|f|t"));
    // Joined to text, the boolean prints as true or false; selected alone, as in a later test,
    // psql shows it as t or f.
    QCOMPARE(
        server.value(m_database, QStringLiteral("SELECT string_agg(role_name || ':' || class_name || ':' "
                                                "|| shared, ',' ORDER BY role_name) FROM kibarin_roster")),
        QStringLiteral("p01:3年1組:false,p02:3年1組:false,room_a:1年2組:true"));
    // The passwords were set from standard input.
    QCOMPARE(psqlAs(QStringLiteral("p01"), QStringLiteral("SELECT current_user"), &output), 0);
    QCOMPARE(output, QStringLiteral("p01"));
    // The stranger's password is right and its login exists, so a refusal with these words comes
    // from the CONNECT right that was taken away.
    QVERIFY(psqlAs(QStringLiteral("stranger"), QStringLiteral("SELECT 1"), &output) != 0);
    QVERIFY2(output.contains(QLatin1String("permission denied")), qUtf8Printable(output));

    // A newer program's history is left as it is.
    const QString newer = server.createDatabase(QStringLiteral("newer"));
    // Version 99 stands for a schema beyond what this program knows. The script must stop with
    // exit code 1 and say why.
    QVERIFY(server.psql(newer, QStringLiteral("CREATE TABLE kibarin_schema (version integer); "
                                              "INSERT INTO kibarin_schema VALUES (99)")));
    int exitCode = -1;
    const QString said = classServer({QStringLiteral("--database"), newer}, &exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(said.contains(QLatin1String("newer")), qUtf8Printable(said));
}

// Makes the first runs through the program's own store. The names p01 and p02 take here, and the
// single run of p02 with score 30, are what the next two tests count on.
void tst_ClassServer::pupilsSeeTheirOwnAndTeachersAll()
{
    As roomA(uriAs(QStringLiteral("room_a")), kClass);
    As p01(uriAs(QStringLiteral("p01")), kOwnClass);
    As p02(uriAs(QStringLiteral("p02")), kOwnClass);
    As teacher(uriAs(QStringLiteral("sensei")), kClass);
    // One shared login records two names, which a pupil's own role may not do.
    QCOMPARE(roomA.history.record(run(kClass, QStringLiteral("田中"), 10)), HistoryStatus::Written);
    QCOMPARE(roomA.history.record(run(kClass, QStringLiteral("山田"), 11)), HistoryStatus::Written);
    // Each pupil's own role takes its pupil's name with its first run.
    QCOMPARE(p01.history.record(run(kOwnClass, QStringLiteral("佐藤 花子"), 20)), HistoryStatus::Written);
    QCOMPARE(p02.history.record(run(kOwnClass, QStringLiteral("鈴木"), 30)), HistoryStatus::Written);
    // The name spelt as the settings file would match it is the same name.
    QCOMPARE(p01.history.record(run(kOwnClass, QStringLiteral(" 佐藤 花子\t"), 19)), HistoryStatus::Written);
    QVERIFY2(p02.history.problem().isEmpty(), qUtf8Printable(p02.history.problem()));
    // and no other: not a second name, not a classmate's, not another class (these PCs have no data
    // folder, so nothing waits in a journal).
    QCOMPARE(p02.history.record(run(kOwnClass, QStringLiteral("加藤"), 31)), HistoryStatus::Failed);
    QCOMPARE(p02.history.record(run(kOwnClass, QStringLiteral("佐藤 花子"), 99)), HistoryStatus::Failed);
    // Here the class is wrong for the role: room_a belongs to the other class. The store of p02 is
    // untouched by this attempt, so its problem text below is still that of its own last refusal.
    QCOMPARE(roomA.history.record(run(kOwnClass, QStringLiteral("佐藤 花子"), 98)), HistoryStatus::Failed);
    QVERIFY2(p02.history.problem().contains(
                 QStringLiteral("サーバーでこのユーザーに決められたクラスと名前の記録だけを受け付けます")),
             qUtf8Printable(p02.history.problem()));

    // Figures no run can have, handed to the server as they are, are refused in words.
    RunRecord impossible = run(kOwnClass, QStringLiteral("鈴木"), 32);
    impossible.score = 1000;
    // Starts at a value the call can't leave by chance, so the 0 checked below must have been
    // written by store.
    qint64 added = -1;
    // Goes to the backend directly, because the store would check the figures first and the
    // server's own rule would never be tried. The lambda's stated return type hands out a
    // reference to the record; without it the record would be returned as a temporary copy.
    const HistoryResult refused = p02.history.backend().store(
        1, [&](qint64) -> const RunRecord& { return impossible; }, added);
    QCOMPARE(refused.status, HistoryStatus::Failed);
    QVERIFY2(refused.problem.contains(QStringLiteral("ありえない値の記録を受け付けません")) &&
                 refused.problem.contains(QStringLiteral("runs_score")),
             qUtf8Printable(refused.problem));
    QCOMPARE(added, 0);

    // The old run of 田中 was room_a's: it sees it too; a pupil's role sees its own runs only.
    QCOMPARE(roomA.history.runCount(QStringLiteral("田中")), 2);
    // The two runs are those with scores 20 and 19: the name with the extra blank and tab was
    // counted under the same key.
    QCOMPARE(p01.history.runCount(QStringLiteral("佐藤 花子")), 2);
    // Row-level security hides a classmate's runs instead of reporting an error, so the count is a
    // plain 0.
    QCOMPARE(p02.history.runCount(QStringLiteral("佐藤 花子")), 0);
    QCOMPARE(p02.history.runCount(QStringLiteral("鈴木")), 1);

    QList<int> all;
    QVERIFY(teacher.history.forEachClassRun(kOwnClass, {}, {}, [&](const RunRecord& r) {
        all.append(r.score);
        return true;
    }));
    // The runs were recorded as 20, 30, 19, so this also shows that they are not returned in the
    // order of insertion.
    QCOMPARE(all, (QList<int>{19, 20, 30}));
    // The teacher's role reads; it does not add runs.
    QCOMPARE(teacher.history.record(run(kClass, QStringLiteral("先生"), 1)), HistoryStatus::Failed);
    QVERIFY2(teacher.history.problem().contains(QStringLiteral("権限")),
             qUtf8Printable(teacher.history.problem()));
}

void tst_ClassServer::hostilePupilIsRefused_data()
{
    // p02 of 3年1組 writes as 鈴木; 佐藤 花子 is p01's; 田中 was recorded by the class role of 1年2組.
    QTest::addColumn<QString>("sql");
    // A piece of the server's message that must appear, such as the name of the broken constraint.
    // It ties each row to the rule it is meant to try.
    QTest::addColumn<QString>("refusal");
    // Bytes for psql's standard input, needed by the COPY row alone.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("role"); // p02 where empty
    // The row number fills the last two places, so row 10 ends in 000000000010. Distinct uids keep
    // a row from being refused as a duplicate of another.
    const QString uid = QStringLiteral("0e0e0e0e-0000-4000-8000-0000000000%1");
    const QString own = keyHexOf(QStringLiteral("鈴木"));
    // Builds an insert with p02's own class, key and name, which the policies allow. What remains
    // to be refused is the figures.
    const auto figures = [&](int row, const QString& values) {
        return insertRun(uid.arg(row, 2, 10, QLatin1Char('0')), kOwnClass, own, QStringLiteral("鈴木"),
                         values);
    };
    // PostgreSQL tests an insert against the policies before it tests the table's CHECK
    // constraints, so rows with a foreign name or class end with this message and never reach the
    // constraints.
    const QString rls = QStringLiteral("row-level security");
    QTest::newRow("a classmate's name")
        << insertRun(uid.arg(1), kOwnClass, keyHexOf(QStringLiteral("佐藤 花子")),
                     QStringLiteral("佐藤 花子"), kHonest)
        << rls << QByteArray() << QString();
    // The key is p02's own and only the shown name is a classmate's. A policy that compared keys
    // alone would let it in, and the teacher would read the run under the wrong name.
    QTest::newRow("a classmate's name on its own key")
        << insertRun(uid.arg(5), kOwnClass, own, QStringLiteral("佐藤 花子"), kHonest) << rls << QByteArray()
        << QString();
    QTest::newRow("another class") << insertRun(uid.arg(2), kClass, own, QStringLiteral("鈴木"), kHonest)
                                   << rls << QByteArray() << QString();
    QTest::newRow("another class's pupil")
        << insertRun(uid.arg(3), kClass, keyHexOf(QStringLiteral("田中")), QStringLiteral("田中"), kHonest)
        << rls << QByteArray() << QString();
    // The class, key and name are right here; the row claims in recorded_by that p01 wrote it.
    // That column can be named in an insert, so its default alone proves nothing.
    QTest::newRow("recorded by a classmate")
        << QStringLiteral(
               "INSERT INTO runs (run_uid, class_name, user_key, user_name, drill, course, time_mode, "
               "ending, started_at, seconds, hits, misses, score, key_counts, recorded_by) VALUES "
               "('%1', '%2', '\\x%3', '鈴木', 0, 0, 0, 0, '2026-12-02T10:00:00', 30, 1, 0, 1, '', "
               "'p01')")
               .arg(uid.arg(4), kOwnClass, own)
        << rls << QByteArray() << QString();
    // Each entry gives the eleven values from drill to score and the constraint that must object.
    // Time mode 0 is the thirty-second run, 1 the one-minute run and 2 the unlimited one; ending 0
    // means the time ran out and 1 that the pupil left. The boundary cases step one past a limit:
    // 32768 hits against a 16-bit top of 32767, and 604801 seconds against a week of 604800. The
    // other values stay plausible, so that no second rule answers first.
    const struct
    {
        const char* name;
        const char* values;
        const char* rule;
    } impossible[] = {
        {"score too high", "0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 120, 4, 1000000000", "runs_score"},
        {"score of misses", "0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 1, 4, -3", "runs_score"},
        {"negative hits", "0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, -1, 0, 0", "runs_counts"},
        {"negative misses", "0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 0, -1, 0", "runs_counts"},
        {"hits past the counter", "0, 0, '', 0, 2, 1, '2026-12-02T10:00:00', 604800, 32768, 0, 32768",
         "runs_counts"},
        {"negative seconds", "0, 0, '', 0, 2, 1, '2026-12-02T10:00:00', -5, 0, 0, 0", "runs_seconds"},
        {"thirty seconds over", "0, 0, '', 0, 0, 1, '2026-12-02T10:00:00', 31, 10, 0, 10", "runs_seconds"},
        {"one minute over", "0, 0, '', 0, 1, 1, '2026-12-02T10:00:00', 61, 10, 0, 10", "runs_seconds"},
        {"timed run cut short", "0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 20, 10, 0, 10", "runs_seconds"},
        {"unlimited past a week", "0, 0, '', 0, 2, 1, '2026-12-02T10:00:00', 604801, 10, 0, 10",
         "runs_seconds"},
        {"unlimited timed out", "0, 0, '', 0, 2, 0, '2026-12-02T10:00:00', 60, 10, 0, 10", "runs_ending"},
        {"unknown ending", "0, 0, '', 0, 0, 2, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_ending"},
        {"too fast", "0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 621, 0, 621", "runs_speed"},
        {"not a date", "0, 0, '', 0, 0, 0, 'not a date', 30, 10, 0, 10", "runs_started_at"},
        {"no such day", "0, 0, '', 0, 0, 0, '2026-02-30T10:00:00', 30, 10, 0, 10", "runs_started_at"},
        {"no such hour", "0, 0, '', 0, 0, 0, '2026-12-02T24:00:00', 30, 10, 0, 10", "runs_started_at"},
        {"year out of range", "0, 0, '', 0, 0, 0, '1999-12-02T10:00:00', 30, 10, 0, 10", "runs_started_at"},
        {"unknown drill", "4, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_drill"},
        {"weak-key drill course 4", "3, 4, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_course"},
        {"position course 8", "0, 8, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_course"},
        {"word course 9", "1, 9, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_course"},
        {"Japanese course 64", "2, 64, 'list', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_course"},
        {"negative course", "2, -2, 'list', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_course"},
        {"kana in the position drill", "0, 0, '', 1, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10",
         "runs_input_way"},
        {"input way not the course's", "2, 2, 'list', 1, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10",
         "runs_input_way"},
        {"list in the word drill", "1, 0, 'list', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10",
         "runs_list_name"},
        {"unknown time mode", "0, 0, '', 0, 3, 1, '2026-12-02T10:00:00', 30, 10, 0, 10", "runs_time_mode"},
    };
    // Starts at 10 to stay clear of the uids numbered by hand, 1 to 6, and to have two digits in
    // the rows that fill the number in without padding.
    int row = 10;
    // The same key counts are added to every entry, so they are not what sets one row apart from
    // the next.
    for (const auto& c : impossible)
        QTest::newRow(c.name) << figures(row++,
                                         QString::fromLatin1(c.values) + QStringLiteral(", '\\x010100'"))
                              << QString::fromLatin1(c.rule) << QByteArray() << QString();
    // Drill 2 is chosen because it may name a list. In the word drill any list name is refused,
    // and its length would not be what was tested.
    QTest::newRow("list name too long")
        << figures(row++, QStringLiteral("2, 0, '%1', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10, ''")
                              .arg(QString(101, u'x')))
        << QStringLiteral("runs_list_name") << QByteArray() << QString();
    QTest::newRow("key counts that do not decode")
        << figures(row++,
                   QStringLiteral("0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10, '\\x0181'"))
        << QStringLiteral("runs_key_counts") << QByteArray() << QString();
    QTest::newRow("more keys asked than typed")
        << figures(row++,
                   QStringLiteral("0, 0, '', 0, 0, 0, '2026-12-02T10:00:00', 30, 10, 0, 10, '\\x010c00'"))
        << QStringLiteral("runs_key_counts") << QByteArray() << QString();
    // The honest values already end with the key counts, so one more value is appended and the
    // column list is widened by replacing its closing key_counts). The 1058 hex digits make 529
    // bytes.
    QTest::newRow("key times longer than any run's")
        << figures(row++, kHonest + QStringLiteral(", '\\x%1'").arg(QString(2 * 529, u'1')))
               .replace(QStringLiteral("key_counts)"), QStringLiteral("key_counts, key_times)"))
        << QStringLiteral("runs_key_times_size") << QByteArray() << QString();
    QTest::newRow("uid not a uuid") << insertRun(QStringLiteral("my-own-uid"), kOwnClass, own,
                                                 QStringLiteral("鈴木"), kHonest)
                                    << QStringLiteral("runs_uid_form") << QByteArray() << QString();
    // A class role may write any name of its class: the name's own rule is what refuses these.
    QTest::newRow("empty name") << insertRun(uid.arg(row++), kClass, QStringLiteral("00"), QString(), kHonest)
                                << QStringLiteral("runs_user_name") << QByteArray()
                                << QStringLiteral("room_a");
    // The key 01 is made up and belongs to no such name. The shared role is not held to one name,
    // so the insert gets past the policies and the rule on the length is what stops it.
    QTest::newRow("name too long") << insertRun(uid.arg(row++), kClass, QStringLiteral("01"),
                                                QString(256, u'鈴'), kHonest)
                                   << QStringLiteral("runs_user_name") << QByteArray()
                                   << QStringLiteral("room_a");
    // Rewriting history: the run's figures, or the run taken out to be put back better.
    QTest::newRow("delete and reinsert")
        << QStringLiteral("BEGIN; DELETE FROM runs WHERE user_key = '\\x%1'; %2; COMMIT")
               .arg(own, figures(row++, QStringLiteral(
                                            "0, 0, '', 0, 0, 0, '2026-12-01T09:00:30', 30, 200, 0, 200, ''")))
        << QStringLiteral("permission denied for table runs") << QByteArray() << QString();
    // No WHERE clause is needed to try this: the right to update is missing for the whole table,
    // so the statement fails before a row is looked at.
    QTest::newRow("update") << QStringLiteral("UPDATE runs SET score = score + 1")
                            << QStringLiteral("permission denied for table runs") << QByteArray()
                            << QString();
    // Pupils have no right to execute this function, which takes any pupil of the class. The one
    // they may call, kibarin_erase_runs, is tried in the next test.
    QTest::newRow("the teacher's erasure")
        << QStringLiteral("SELECT kibarin_erase_pupil_runs('%1', '\\x%2')")
               .arg(kOwnClass, keyHexOf(QStringLiteral("佐藤 花子")))
        << QStringLiteral("permission denied for function") << QByteArray() << QString();
    QTest::newRow("the roster") << QStringLiteral(
                                       "INSERT INTO kibarin_roster_names VALUES ('p02', '\\x00', 'x')")
                                << QStringLiteral("permission denied for table kibarin_roster_names")
                                << QByteArray() << QString();
    // SET ROLE works only for roles the login is a member of. It matters because it changes
    // current_user while session_user stays the login, so a policy resting on the former could be
    // talked into another identity.
    QTest::newRow("SET ROLE to a classmate")
        << QStringLiteral("SET ROLE p01") << QStringLiteral("permission denied to set role") << QByteArray()
        << QString();
    // The group may be taken on; the login stays who it is.
    QTest::newRow("SET ROLE to the pupils' group")
        << QStringLiteral("SET ROLE kibarin_pupils; ") + insertRun(uid.arg(6), kOwnClass,
                                                                   keyHexOf(QStringLiteral("佐藤 花子")),
                                                                   QStringLiteral("佐藤 花子"), kHonest)
        << rls << QByteArray() << QString();
    QTest::newRow("SET ROLE to the owner")
        << QStringLiteral("SET ROLE kibarin_owner") << QStringLiteral("permission denied to set role")
        << QByteArray() << QString();
    QTest::newRow("SET ROLE to a teacher")
        << QStringLiteral("SET ROLE sensei") << QStringLiteral("permission denied to set role")
        << QByteArray() << QString();
    // PostgreSQL does not support COPY FROM on a table with row-level security for a role bound by
    // it, so even a row p02 could insert is refused. The doubled backslash before x is undone by
    // COPY's own text format, and the line with a backslash and a dot ends the data.
    QTest::newRow("COPY FROM")
        << QStringLiteral("COPY runs (run_uid, class_name, user_key, user_name, drill, course, "
                          "time_mode, ending, started_at, seconds, hits, misses, score, "
                          "key_counts) FROM STDIN")
        << QStringLiteral("COPY FROM not supported with row-level security")
        << (uid.arg(row++) + u'\t' + kOwnClass +
            QStringLiteral("\t\\\\x%1\t鈴木\t0\t0\t0\t0\t2026-12-02T10:00:00\t30\t9\t0\t9\t\\\\x\n\\.\n")
                .arg(own))
               .toUtf8()
        << QString();
    QTest::newRow("COPY FROM a file") << QStringLiteral("COPY runs FROM '/etc/passwd'")
                                      << QStringLiteral("pg_read_server_files") << QByteArray() << QString();
    // A temporary table is found before a permanent one of the same name, so this one would stand
    // in for runs in the rest of the session.
    QTest::newRow("temporary table") << QStringLiteral("CREATE TEMP TABLE runs (x int)")
                                     << QStringLiteral("permission denied to create temporary tables")
                                     << QByteArray() << QString();
    QTest::newRow("a table of its own")
        << QStringLiteral("CREATE TABLE public.mine (x int)")
        << QStringLiteral("permission denied for schema public") << QByteArray() << QString();
}

// Runs once for each row: reads the history as the teacher, sends the statement as the role, and
// reads again. The order matters, as the message alone would not show that a partly executed
// string of statements left nothing.
void tst_ClassServer::hostilePupilIsRefused()
{
    QFETCH(QString, sql);
    QFETCH(QString, refusal);
    QFETCH(QByteArray, input);
    QFETCH(QString, role);
    const QString before = teachersReading();
    QVERIFY2(!before.startsWith(QLatin1String("unread")), qUtf8Printable(before));
    // Makes sure that p02's run is among those read. An empty history would also compare as
    // unchanged.
    QVERIFY(before.contains(QStringLiteral("鈴木/30")));
    QString output;
    QVERIFY2(psqlAs(role.isEmpty() ? QStringLiteral("p02") : role, sql, &output, input) != 0,
             qUtf8Printable(output));
    // Refused for that reason, not for another (a wrong password would fail every row).
    QVERIFY2(output.contains(refusal), qUtf8Printable(output));
    QCOMPARE(teachersReading(), before);
    // The pupil reads its own runs alone.
    QCOMPARE(psqlAs(QStringLiteral("p02"),
                    QStringLiteral("SELECT count(*), count(*) FILTER (WHERE user_key = "
                                   "'\\x%1') FROM runs")
                        .arg(keyHexOf(QStringLiteral("鈴木"))),
                    &output),
             0);
    // The first count is of the runs p02 can see, the second of those under its own key. Equal
    // counts mean no one else's is visible, and 1 is the run with score 30 from the earlier test.
    QCOMPARE(output, QStringLiteral("1|1"));
}

void tst_ClassServer::erasedRunsStayErased()
{
    PostgresServer& server = PostgresServer::shared();
    // A pupil's own role erases its runs; they leave tombstones and never come back.
    As p01(uriAs(QStringLiteral("p01")), kOwnClass);
    const QString name = QStringLiteral("佐藤 花子");
    // Kept in a variable because its uid is needed again: the same run is handed over once more
    // after the erasure.
    const RunRecord second = run(kOwnClass, name, 21);
    QCOMPARE(p01.history.record(second), HistoryStatus::Written);
    // Scores 20 and 19 from the earlier test and 21 from here.
    QCOMPARE(p01.history.runCount(name), 3);
    const HistoryErasure own = p01.history.eraseUser(name);
    QVERIFY2(own.ok(), qUtf8Printable(own.problem));
    QCOMPARE(own.erasedRuns, qint64{3});
    QCOMPARE(server.value(m_database, QStringLiteral("SELECT count(*), min(erased_by), min(recorded_by) FROM "
                                                     "run_tombstones WHERE class_name = '%1'")
                                          .arg(kOwnClass)),
             QStringLiteral("3|p01|p01"));
    // The same run handed over again (a journal's copy) is taken and dropped, so the PC does not
    // try it for ever; one with better figures is dropped as well.
    QCOMPARE(p01.history.record(second), HistoryStatus::Written);
    RunRecord better = second;
    better.hits = better.score = 200;
    // Keeps the uid and raises hits and score to 200. The answer is still Written, since the
    // tombstone goes by the uid and not by the figures, and the count of 0 below shows that
    // nothing was stored.
    QCOMPARE(p01.history.record(better), HistoryStatus::Written);
    QCOMPARE(p01.history.runCount(name), 0);
    QCOMPARE(server.value(m_database,
                          QStringLiteral("SELECT count(*) FROM runs WHERE run_uid = '%1'").arg(second.uid)),
             QStringLiteral("0"));
    // A new run after the erasure is kept, under the name the role holds.
    QCOMPARE(p01.history.record(run(kOwnClass, name, 22)), HistoryStatus::Written);
    QCOMPARE(p01.history.runCount(name), 1);

    // The erasing function takes a pupil's own role's runs alone, whatever it is asked for.
    QString output;
    // Names p01's class and key while connected as p02. The call succeeds and reports 0 erased
    // runs, and p01's new run is still counted afterwards.
    QCOMPARE(psqlAs(QStringLiteral("p02"),
                    QStringLiteral("SELECT kibarin_erase_runs('%1', '\\x%2')").arg(kOwnClass, keyHexOf(name)),
                    &output),
             0);
    QCOMPARE(output, QStringLiteral("0"));
    QCOMPARE(p01.history.runCount(name), 1);

    // A class role shared by several pupils cannot tell them apart: it erases nothing, and says who does.
    As roomA(uriAs(QStringLiteral("room_a")), kClass);
    const HistoryErasure shared = roomA.history.eraseUser(QStringLiteral("田中"));
    QCOMPARE(shared.status, HistoryStatus::Failed);
    // The fault is Denied and not Busy, so a caller can tell a refusal that will not pass from one
    // worth asking again.
    QCOMPARE(shared.fault, HistoryFault::Denied);
    QVERIFY2(
        shared.problem.contains(QStringLiteral("クラスで共用のユーザー（room_a）からは消去できません")) &&
            shared.problem.contains(QStringLiteral("「クラス成績」")),
        qUtf8Printable(shared.problem));
    QCOMPARE(roomA.history.runCount(QStringLiteral("田中")), 2);

    // The teacher erases a pupil's runs whoever recorded them, with the same tombstones.
    As teacher(uriAs(QStringLiteral("sensei")), kClass);
    // A different call from the pupil's: it takes the class as well as the name. The two runs are
    // the one typed into psql before the upgrade and the one with score 10.
    const HistoryErasure teachers = teacher.history.erasePupil(kClass, QStringLiteral("田中"));
    QVERIFY2(teachers.ok(), qUtf8Printable(teachers.problem));
    QCOMPARE(teachers.erasedRuns, qint64{2});
    QCOMPARE(roomA.history.runCount(QStringLiteral("田中")), 0);
    QCOMPARE(server.value(m_database, QStringLiteral("SELECT count(*), min(erased_by) FROM run_tombstones "
                                                     "WHERE class_name = '%1'")
                                          .arg(kClass)),
             QStringLiteral("2|sensei"));
    QCOMPARE(roomA.history.runCount(QStringLiteral("山田")), 1);
    // A pupil's own erasure is not the teacher's.
    const HistoryErasure notTheirs = teacher.history.eraseUser(QStringLiteral("山田"));
    // eraseUser is the pupil's way, which covers runs the login itself recorded. For the teacher's
    // login it fails, and the run stays.
    QCOMPARE(notTheirs.status, HistoryStatus::Failed);
    QCOMPARE(roomA.history.runCount(QStringLiteral("山田")), 1);

    // A name a pupil's own role took by mistake is given up; the next one it records is its own.
    int exitCode = -1;
    // Run by the superuser between two connections of p02. Afterwards the next recorded run fixes
    // the name anew, so the old name is now refused for this role just as any other would be.
    const QString said = classServer(
        {QStringLiteral("--database"), m_database, QStringLiteral("--free-name"), QStringLiteral("p02")},
        &exitCode);
    QVERIFY2(exitCode == 0, qUtf8Printable(said));
    As p02(uriAs(QStringLiteral("p02")), kOwnClass);
    QCOMPARE(p02.history.record(run(kOwnClass, QStringLiteral("加藤"), 40)), HistoryStatus::Written);
    QCOMPARE(p02.history.record(run(kOwnClass, QStringLiteral("鈴木"), 41)), HistoryStatus::Failed);
    QCOMPARE(p02.history.runCount(QStringLiteral("加藤")), 1);
    // A long unlimited run whose hit counter stopped at its top goes on counting keys: the server
    // takes more keys asked than hits and misses then, as the program's own check does.
    RunRecord full = run(kOwnClass, QStringLiteral("加藤"), 0);
    // The hour keeps the run within the speed rule: 32767 hits in 3600 seconds are about 9 a
    // second, while the refused row had 621 in 30, nearly 21 a second. An unlimited run must also
    // end by leaving, not by running out of time.
    full.timeMode = 2;
    full.ending = RunEnding::Exit;
    full.seconds = 3600;
    full.hits = full.score = 32767;
    // 40000 keys asked is more than the 32767 hits and 0 misses. For a run below the counter's top
    // the same excess is refused by runs_key_counts.
    full.keys.targets[2] = 40000;
    qint64 added = 0;
    const HistoryResult taken = p02.history.backend().store(
        1, [&](qint64) -> const RunRecord& { return full; }, added);
    QVERIFY2(taken.ok(), qUtf8Printable(taken.problem));
    QCOMPARE(added, qint64{1});
}

// The exit codes tell the cases apart: 2 for a command line that can't be understood, 0 for the
// help, and 1 for a request that was understood and refused.
void tst_ClassServer::tellsWhatIsWrongWithItsOptions()
{
    int exitCode = -1;
    QString said = classServer({QStringLiteral("--database")}, &exitCode);
    QCOMPARE(exitCode, 2);
    QVERIFY2(said.contains(QLatin1String("--database needs a value")), qUtf8Printable(said));
    said = classServer({QStringLiteral("--help")}, &exitCode);
    QCOMPARE(exitCode, 0);
    // The text set -euo is shell code, so its absence shows that the help stops before the body of
    // the script.
    QVERIFY2(said.contains(QLatin1String("--schema FILE")) &&
                 said.contains(QLatin1String("--password-file")) && !said.contains(QLatin1String("set -euo")),
             qUtf8Printable(said));
    // One pupil's own role cannot be a role that recorded several pupils' names; nothing changes.
    said = classServer(
        {QStringLiteral("--database"), m_database, QStringLiteral("--own-role"), QStringLiteral("room_a")},
        &exitCode);
    QCOMPARE(exitCode, 1);
    QVERIFY2(said.contains(QLatin1String("class role")), qUtf8Printable(said));
    // Still shared: the refused request must not have turned the class role into a pupil's own.
    QCOMPARE(PostgresServer::shared().value(
                 m_database, QStringLiteral("SELECT shared FROM kibarin_roster WHERE role_name = 'room_a'")),
             QStringLiteral("t"));
}

// Follows one assignment from the teacher to both pupils' logins, then through a run made offline
// and its delivery. It relies on p02 having given up its first name in the earlier test.
void tst_ClassServer::teachersSetAssignmentsAndTheClassReadsThem()
{
    As teacher(uriAs(QStringLiteral("sensei")), kOwnClass);
    As p01(uriAs(QStringLiteral("p01")), kOwnClass);
    As p02(uriAs(QStringLiteral("p02")), kOwnClass);
    As roomA(uriAs(QStringLiteral("room_a")), kClass);
    Assignment twice;
    twice.title = QStringLiteral("ホームポジションを二回");
    twice.drill = Drill::Position;
    twice.course = 0;
    twice.timeMode = int(TimeModeValue::Seconds30);
    twice.target = 2;
    // The three days from 10 to 12 December leave out the dates that run() gives by default, so
    // earlier runs of these pupils on 1 December do not count towards the two that are asked for.
    twice.firstDay = QDate(2026, 12, 10);
    twice.lastDay = QDate(2026, 12, 12);
    QVERIFY2(teacher.history.saveAssignment(twice), qUtf8Printable(teacher.history.problem()));
    // p02's PC keeps its copy of what it read in its data folder.
    QTemporaryDir folder;
    // Set after the store was built, which works because the store refers to this state. The same
    // folder later holds the journal, so from here on a run that can't reach the server is pending
    // and not failed.
    p02.state.DataDir = folder.path() + u'/';

    // Both pupils' logins of the class read it; another class's does not.
    bool cached = true;
    for (As* pupil : {&p01, &p02}) {
        const std::vector<Assignment> seen = pupil->history.assignments(&cached);
        // Must be false, since a list served from the PC's own copy would not show that the role
        // may read the server's table.
        QVERIFY2(!cached, qUtf8Printable(pupil->history.problem()));
        QCOMPARE(seen.size(), size_t(1));
        QCOMPARE(seen.front().uid, twice.uid);
    }
    // The list is empty because the server says so: cached is checked next, to rule out that it is
    // empty because the reading failed.
    QVERIFY(roomA.history.assignments(&cached).empty());
    QVERIFY(!cached);
    // The same through the program's own way to a server, off the window's thread.
    {
        AppState state;
        state.ClassName = kOwnClass;
        HistoryStore program(state);
        // Repeats the reading and the refused saving through offThread, so that results and errors
        // are seen to come back from the other thread as they do from the direct backend.
        program.useBackend(PostgresRunBackend::offThread(
            state, PostgresAddresses::parse(uriAs(QStringLiteral("p01"))).address));
        QCOMPARE(program.assignments(&cached).size(), size_t(1));
        QVERIFY2(!cached, qUtf8Printable(program.problem()));
        QVERIFY(program.levelPasses(QStringLiteral("佐藤 花子")).empty());
        Assignment mine = twice;
        mine.uid.clear();
        QVERIFY(!program.saveAssignment(mine));
    }
    // A pupil's login can neither make one nor change the teacher's.
    Assignment own = twice;
    // An empty uid asks for a new assignment; a kept one, as in the next attempt, asks to change
    // the assignment that has it. Both ways have to be closed to a pupil's login.
    own.uid.clear();
    QVERIFY(!p01.history.saveAssignment(own));
    Assignment changed = twice;
    changed.target = 0;
    QVERIFY(!p01.history.saveAssignment(changed));
    // Read back as the teacher, because a refusal reported to the pupil would not prove that the
    // stored target is unchanged.
    QCOMPARE(teacher.history.assignments().front().target, 2);

    // p02's runs (its name is 加藤 since it gave up 鈴木): one while the server is out of reach, kept in the
    // PC's journal, and one after.
    p02.state.CurrentUser = QStringLiteral("加藤");
    // Nothing is expected to listen on port 1 of this machine, so the connection fails at once.
    // Only the backend is exchanged; the data folder with the copied assignments stays.
    p02.history.useBackend(std::make_unique<PostgresRunBackend>(
        p02.state, PostgresAddresses::parse(QStringLiteral("postgresql://p02@127.0.0.1:1/none")).address));
    RunRecord first = run(kOwnClass, QStringLiteral("加藤"), 40);
    // Replaces the date run() gives, 1 December, which lies before the assignment's first day.
    // Without this the run would not count.
    first.startedAt = QDateTime(QDate(2026, 12, 11), QTime(9, 0));
    // The store warns when it can't reach the server. Qt Test also fails the slot if the announced
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^practice history: ")));
    QCOMPARE(p02.history.record(first), HistoryStatus::Pending);
    // Offline, the pupil's copy of the assignments and the journal's run give the progress.
    std::vector<AssignmentProgressOf::OwnAssignment> mine =
        AssignmentProgressOf::own(p02.history, QStringLiteral("加藤"), QDate(2026, 12, 11));
    QCOMPARE(mine.size(), size_t(1));
    // The run comes from the journal alone. The earlier runs under this name started on 1 December
    // and fall outside the three days.
    QCOMPARE(mine.front().progress.runs, 1);
    const auto teacherSees = [&] {
        const std::vector<Assignment> set = teacher.history.assignments();
        // Each row holds an index into the list that was passed to load, so the same list has to
        // be kept and used to turn the row into text.
        QStringList states;
        for (const ClassAssignmentRow& row : ClassAssignments::load(teacher.history, kOwnClass, set))
            states.append(row.pupil + u' ' + row.progress.text(set[row.assignment]));
        return states.join(u',');
    };
    // The teacher's PC reads the server, and the offline run is still in p02's journal, so there
    // is no row yet for this pupil.
    QCOMPARE(teacherSees(), QString());

    // Puts p02 back on the real server with the journal still waiting in its folder.
    p02.history.useBackend(std::make_unique<PostgresRunBackend>(
        p02.state, PostgresAddresses::parse(uriAs(QStringLiteral("p02"))).address));
    RunRecord second = run(kOwnClass, QStringLiteral("加藤"), 41);
    second.startedAt = QDateTime(QDate(2026, 12, 11), QTime(10, 0));
    QCOMPARE(p02.history.record(second), HistoryStatus::Written);
    // Delivered once, counted once: in the pupil's view and the teacher's.
    QVERIFY(p02.history.deliverPending());
    mine = AssignmentProgressOf::own(p02.history, QStringLiteral("加藤"), QDate(2026, 12, 11));
    // One run from the journal and one recorded directly make 2. A delivered run that was also
    // still counted from the journal would make 3.
    QCOMPARE(mine.front().progress.runs, 2);
    // Two runs of a target of two, both on 11 December, complete the assignment.
    QCOMPARE(mine.front().progress.state(mine.front().assignment), AssignmentProgress::State::Done);
    QCOMPARE(teacherSees(), QStringLiteral("加藤 2/2回"));
}

// Supplies main with a QCoreApplication, enough for processes and timers without a display. The
// moc file is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(tst_ClassServer)
#include "tst_ClassServer.moc"
