// The class view on the tests' own server, set up by scripts/class-server: the teacher's role
// reads the whole class; a pupil's role sees its own runs only; a role without rights is refused
// and told so in words.
#include "classview/ClassLoader.h"

#include "classview/ClassFixture.h"
#include "classview/ClassSheet.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"
#include "levels/Ladder.h"
#include "support/CoreSupport.h"
#include "support/PostgresServer.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <map>

namespace {

const QString kClass = QStringLiteral("1年2組");

RunRecord run(const QString& user, int day, int score)
{
    RunRecord r;
    r.className = kClass;
    r.user = user;
    r.startedAt = QDateTime(QDate(2024, 4, day), QTime(10, 0));
    r.seconds = 30;
    r.hits = score + 1;
    r.misses = 1;
    r.score = score;
    r.keys.count(26, false);
    return r;
}

// A PC of the class connected as one role; the program's own way, off its thread, when asked.
struct As
{
    explicit As(const QString& uri, bool offThread = false)
    {
        state.ClassName = kClass;
        const PostgresAddress address = PostgresAddresses::parse(uri).address;
        if (offThread)
            history.useBackend(PostgresRunBackend::offThread(state, address));
        else
            history.useBackend(std::make_unique<PostgresRunBackend>(state, address));
    }
    ClassLoad load()
    {
        return ClassLoader::load(history.backend(), {kClass, QDate(2024, 4, 1), QDate(2024, 4, 30), 20}, {});
    }
    // April's figures with their levels: "佐藤 10級,田中 9級".
    QString levels()
    {
        ClassLoad loaded = load();
        ClassLoader::addLevels(history.backend(), Levels::load(TestSupport::builtAppDir(), {}), loaded);
        if (!loaded.problem().isEmpty())
            return loaded.problem();
        QStringList cells;
        for (const PupilFigures& pupil : loaded.figures.pupils)
            cells.append(pupil.name + u' ' +
                         (pupil.levels[0].rank >= 0 ? pupil.levels[0].name : QStringLiteral("－")));
        return cells.join(u',');
    }
    AppState state;
    HistoryStore history{state};
};

} // namespace

class tst_ClassViewServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void eachRoleReadsWhatItMay();
    void theTeacherSeesHowManyRunsWereErased();
    void levelsAsEachRoleMay();
    void theTeachersSumsGiveTheRunsFigures();

private:
    QString uriAs(const QString& role) const;

    QTemporaryDir m_dir;
    const QString m_database = QStringLiteral("classview_%1").arg(QCoreApplication::applicationPid());
};

void tst_ClassViewServer::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // The superuser's line and one for the login roles the test makes.
    const QString pass = m_dir.filePath(QStringLiteral("pgpass"));
    QVERIFY(server.writePasswordFile(pass, QStringLiteral("role-password")));
    qputenv("PGPASSFILE", pass.toLocal8Bit());

    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/scripts/class-server"),
                 {QStringLiteral("--database"), m_database, QStringLiteral("--class"), kClass,
                  QStringLiteral("--class-role"), QStringLiteral("cv_pupil"), QStringLiteral("--teacher"),
                  QStringLiteral("cv_teacher"), QStringLiteral("--"), QStringLiteral("-h"), server.host(),
                  QStringLiteral("-p"), QString::number(server.port()), QStringLiteral("-U"),
                  server.superuser()});
    QVERIFY(script.waitForFinished(60000));
    QVERIFY2(script.exitCode() == 0, script.readAll().constData());
    QVERIFY(server.psql(QStringLiteral("postgres"),
                        QStringLiteral("ALTER ROLE cv_pupil PASSWORD 'role-password';"
                                       "ALTER ROLE cv_teacher PASSWORD 'role-password';"
                                       "DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                       "'cv_stranger') THEN CREATE ROLE cv_stranger LOGIN; END IF; END $$;"
                                       "ALTER ROLE cv_stranger PASSWORD 'role-password'")));
    // The stranger may connect (the database admits only the class's groups) but has no rights on the
    // history.
    QVERIFY(server.psql(m_database,
                        QStringLiteral("GRANT CONNECT ON DATABASE %1 TO cv_stranger").arg(m_database)));
}

QString tst_ClassViewServer::uriAs(const QString& role) const
{
    const PostgresServer& server = PostgresServer::shared();
    return QStringLiteral("postgresql://%1@%2:%3/%4")
        .arg(role, server.host())
        .arg(server.port())
        .arg(m_database);
}

void tst_ClassViewServer::eachRoleReadsWhatItMay()
{
    // Two PCs of the class share the pupils' role; a third pupil's runs come in as the superuser,
    // as another class's role would have added them.
    As pupil(uriAs(QStringLiteral("cv_pupil")));
    QCOMPARE(pupil.history.record(run(QStringLiteral("田中"), 1, 30)), HistoryStatus::Written);
    QCOMPARE(pupil.history.record(run(QStringLiteral("佐藤"), 2, 50)), HistoryStatus::Written);
    As owner(PostgresServer::shared().uri(m_database));
    QCOMPARE(owner.history.record(run(QStringLiteral("鈴木"), 3, 40)), HistoryStatus::Written);

    // The teacher reads the whole class: three pupils, the median of 30, 50 and 40 in the week of
    // 1 April.
    const ClassLoad teacher = As(uriAs(QStringLiteral("cv_teacher"))).load();
    QVERIFY2(teacher.complete(), qUtf8Printable(teacher.problem()));
    QCOMPARE(teacher.figures.pupils.size(), size_t(3));
    QCOMPARE(teacher.figures.choices.at(0).weeks.at(0).median, 40.0);

    QVERIFY(!teacher.figures.ownRunsOnly);

    // The pupils' role sees only the runs it added, and is told that the view is limited so.
    const ClassLoad own = pupil.load();
    QVERIFY(own.complete());
    QCOMPARE(own.figures.runs, qint64{2});
    QVERIFY(own.figures.ownRunsOnly);
    const ReportSheet ownSheet = ClassSheet::of(own.figures, own.figures.choices.at(0).choice);
    QVERIFY(ownSheet.note(QStringLiteral("ScopeNote")));
    QVERIFY(!ClassSheet::of(teacher.figures, teacher.figures.choices.at(0).choice)
                 .note(QStringLiteral("ScopeNote")));

    // A role with no rights on the history is refused, in words that say what to do.
    const ClassLoad refused = As(uriAs(QStringLiteral("cv_stranger"))).load();
    QVERIFY(!refused.complete());
    QCOMPARE(refused.result.fault, HistoryFault::Denied);
    QVERIFY2(
        refused.problem().startsWith(QStringLiteral("この接続には、クラス全体の成績を読む権限がありません。"
                                                    "先生用のデータベースユーザーで接続してください。")),
        qUtf8Printable(refused.problem()));
    QCOMPARE(refused.figures.runs, qint64{0});
}

// The server keeps a tombstone of each erased run: the teacher's view counts those of the days for
// each pupil, a pupil who erased every run of them included; the file keeps none and shows no count.
void tst_ClassViewServer::theTeacherSeesHowManyRunsWereErased()
{
    PostgresServer& server = PostgresServer::shared();
    As pupil(uriAs(QStringLiteral("cv_pupil")));
    QCOMPARE(pupil.history.record(run(QStringLiteral("伊藤"), 10, 30)), HistoryStatus::Written);
    QVERIFY(server.psql(
        m_database,
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS run_tombstones (run_uid text PRIMARY KEY, class_name text, "
            "user_key bytea, recorded_by name, started_at text, erased_at timestamptz, erased_by name);"
            "GRANT SELECT ON run_tombstones TO kibarin_teachers;"
            "INSERT INTO run_tombstones (run_uid, class_name, user_key, started_at) VALUES "
            "('t1', '1年2組', convert_to('伊藤', 'SJIS'), '2024-04-11T10:00:00'),"
            "('t2', '1年2組', convert_to('伊藤', 'SJIS'), '2024-04-12T10:00:00'),"
            "('t3', '1年2組', convert_to('伊藤', 'SJIS'), '2024-05-02T10:00:00'),"
            "('t4', '1年2組', convert_to('小林', 'SJIS'), '2024-04-20T10:00:00'),"
            "('t5', '2年1組', convert_to('伊藤', 'SJIS'), '2024-04-20T10:00:00')")));
    const ClassLoad teacher = As(uriAs(QStringLiteral("cv_teacher"))).load();
    QVERIFY2(teacher.complete(), qUtf8Printable(teacher.problem()));
    QVERIFY(teacher.figures.erasuresKnown);
    std::map<QString, std::pair<int, int>> seen; // name: runs, erased
    for (const PupilFigures& figures : teacher.figures.pupils)
        seen[figures.name] = {figures.runs, figures.erased};
    // May's erasure is outside the days, the other class's is another pupil's.
    QCOMPARE(seen[QStringLiteral("伊藤")], std::make_pair(1, 2));
    QCOMPARE(seen[QStringLiteral("小林")], std::make_pair(0, 1));
    const ReportSheet sheet = ClassSheet::of(teacher.figures, teacher.figures.choices.at(0).choice);
    const SheetTable* table = sheet.table(QStringLiteral("Pupils"));
    QStringList titles;
    for (const SheetColumn& column : table->columns)
        titles.append(column.title);
    const qsizetype erasedColumn = titles.indexOf(QStringLiteral("消去回数"));
    QVERIFY2(erasedColumn > 0, qUtf8Printable(titles.join(u',')));
    QStringList kobayashi;
    for (const QStringList& row : table->rows) {
        if (row.first() == QStringLiteral("小林"))
            kobayashi = row;
    }
    QCOMPARE(kobayashi.value(int(erasedColumn)), QStringLiteral("1"));

    // A pupil's role, which may not read the tombstones, reads its runs all the same.
    const ClassLoad own = pupil.load();
    QVERIFY(own.complete());
    QVERIFY(!own.figures.erasuresKnown);
}

void tst_ClassViewServer::levelsAsEachRoleMay()
{
    // The passes go in with their runs, as each role records them: 田中 10級 then 9級 and, after
    // April, 8級; 佐藤 10級; 鈴木 (the superuser's, as another PC would have) 8級.
    As pupil(uriAs(QStringLiteral("cv_pupil")));
    const auto passing = [](const QString& user, int day, const QString& level, int month = 4) {
        RunRecord r = run(user, day, 60);
        r.startedAt = QDateTime(QDate(2024, month, day), QTime(11, 0));
        r.level = level;
        return r;
    };
    QCOMPARE(pupil.history.record(passing(QStringLiteral("田中"), 4, QStringLiteral("10級"))),
             HistoryStatus::Written);
    QCOMPARE(pupil.history.record(passing(QStringLiteral("田中"), 11, QStringLiteral("9級"))),
             HistoryStatus::Written);
    QCOMPARE(pupil.history.record(passing(QStringLiteral("田中"), 2, QStringLiteral("8級"), 5)),
             HistoryStatus::Written);
    QCOMPARE(pupil.history.record(passing(QStringLiteral("佐藤"), 5, QStringLiteral("10級"))),
             HistoryStatus::Written);
    As owner(PostgresServer::shared().uri(m_database));
    QCOMPARE(owner.history.record(passing(QStringLiteral("鈴木"), 6, QStringLiteral("8級"))),
             HistoryStatus::Written);

    // The teacher, through the program's off-thread backend: every pupil's, up to 30 April (伊藤
    // and 小林, whose runs the tests before added or erased, have passed none).
    QCOMPARE(As(uriAs(QStringLiteral("cv_teacher")), true).levels(),
             QStringLiteral("伊藤 －,佐藤 10級,小林 －,田中 9級,鈴木 8級"));
    // The pupils' role reads the passes it recorded, as it reads its runs.
    QCOMPARE(As(uriAs(QStringLiteral("cv_pupil")), true).levels(),
             QStringLiteral("伊藤 －,佐藤 10級,田中 9級"));
}

void tst_ClassViewServer::theTeachersSumsGiveTheRunsFigures()
{
    // Runs of two classes over twelve weeks, in a mixed order; the same runs in a file.
    std::vector<RunRecord> runs = ClassFixture::mixedRuns(1500, 21);
    std::reverse(runs.begin() + 500, runs.end());
    for (RunRecord& r : runs)
        r.uid.replace(0, 1, u'b');
    As owner(PostgresServer::shared().uri(m_database));
    const auto fill = [&runs](qint64 i, RunRecord& run) { run = runs[size_t(i)]; };
    QCOMPARE(owner.history.recordAll(qint64(runs.size()), fill), HistoryStatus::Written);
    QTemporaryDir dir;
    AppState fileState;
    fileState.DataDir = dir.path() + u'/';
    HistoryStore file(fileState);
    QCOMPARE(file.recordAll(qint64(runs.size()), fill), HistoryStatus::Written);

    As teacher(uriAs(QStringLiteral("cv_teacher")));
    const std::vector<ClassQuery> queries{
        {kClass, QDate(2024, 4, 3), QDate(2024, 5, 21), 20},
        {kClass, QDate(2024, 4, 9), QDate(2024, 4, 11), 5},
        {QStringLiteral("2年4組"), QDate(), QDate(), 20},
        {QString(), QDate(2024, 3, 27), QDate(), 20},
    };
    const auto compareAll = [&](const char* when) {
        for (const ClassQuery& query : queries) {
            ClassSums sums;
            QVERIFY(teacher.history.backend()
                        .classSums(query.className, query.from, query.to, 20, query.keyRuns, sums)
                        .ok());
            const QString summed =
                ClassFixture::dump(ClassLoader::read(teacher.history.backend(), query, {}).figures);
            const QString read =
                ClassFixture::dump(ClassLoader::load(teacher.history.backend(), query, {}).figures);
            QVERIFY2(summed == read,
                     qPrintable(QStringLiteral("%1, %2:\n%3\n---\n%4")
                                    .arg(QLatin1String(when), query.className, summed, read)));
        }
    };
    compareAll("recorded");
    // The class the other tests leave alone is the file's to the last figure.
    const ClassQuery other = queries[2];
    QCOMPARE(ClassFixture::dump(ClassLoader::read(teacher.history.backend(), other, {}).figures),
             ClassFixture::dump(ClassLoader::read(file.backend(), other, {}).figures));

    // A pupil's role reads its own runs, not the sums it has no right to, and cannot write them.
    As pupil(uriAs(QStringLiteral("cv_pupil")));
    ClassSums sums;
    QCOMPARE(pupil.history.backend().classSums(kClass, {}, {}, 20, 20, sums).status, HistoryStatus::NotKept);
    QVERIFY(!PostgresServer::shared().psql(
        m_database, QStringLiteral("SET ROLE cv_pupil; INSERT INTO class_weeks VALUES "
                                   "('1年2組', 'x', 0, 0, 0, '2024-04-01', 1, 999, 999)")));

    // Runs taken away one by one (as a pupil's own role erases what it recorded): the weeks' best
    // are read again.
    QVERIFY(PostgresServer::shared().psql(m_database, QStringLiteral("DELETE FROM runs WHERE id % 3 = 0")));
    compareAll("some erased");
    QVERIFY(owner.history.erasePupil(kClass, QStringLiteral("花子")).ok());
    compareAll("a pupil erased");
}

QTEST_GUILESS_MAIN(tst_ClassViewServer)
#include "tst_ClassViewServer.moc"
