// The history on a real PostgreSQL server through the history's own facade: what is kept reads
// back, a run handed over twice is kept once, classes keep users apart, and a server that cannot
// be used fails at once with a message and writes nothing.
#include "history/PostgresRunBackend.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresConnection.h"
#include "support/PostgresServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a run in which only class, user, score and start vary, so tests can tell runs apart by
// score. The figures agree with each other: a score of 100 gives 105 hits and 5 misses. No uid is
// set here.
RunRecord run(const QString& className, const QString& user, int score, const QDateTime& at)
{
    RunRecord r;
    r.className = className;
    r.user = user;
    r.drill = Drill::Japanese;
    r.course = 3;
    r.listName = QStringLiteral("ことわざ");
    r.inputWay = 1;
    r.timeMode = 1;
    r.ending = RunEnding::Timed;
    r.startedAt = at;
    r.seconds = 60;
    r.hits = score + 5;
    r.misses = 5;
    r.score = score;
    // Key 26 is counted twice and key 47 once, as a miss. The sums expected in keptRunsReadBack()
    // and the 2 in classRunsByDay() follow from these calls.
    r.keys.count(26, false);
    r.keys.count(26, true);
    r.keys.count(47, true);
    r.keys.timedHits[26] = 1;
    r.keys.hitMs[26] = 250;
    return r;
}

// Local time. The date is the first day in classRunsByDay(), and the time lies well before the
// 23:59:59 used there.
const QDateTime kMorning(QDate(2026, 12, 1), QTime(8, 30));

// A history of its own on the tests' server, in a database of its own.
struct ServerHistory
{
    // A port of 0 keeps the one in the server's address; another value replaces it, which is how a
    // test aims at a port where no PostgreSQL answers.
    explicit ServerHistory(const QString& database, int port = 0)
    {
        PostgresServer& server = PostgresServer::shared();
        PostgresAddress address = PostgresAddresses::parse(server.uri(database)).address;
        if (port)
            address.port = port;
        auto own = std::make_unique<PostgresRunBackend>(state, address);
        // Taken before the move, since own is empty afterwards.
        backend = own.get();
        history.useBackend(std::move(own));
    }

    // Declared before history, which is built from it: members are created in this order and
    // destroyed in reverse, so the state outlives the store and its backend. Tests change it
    // between calls to switch class or password.
    AppState state;
    HistoryStore history{state};
    // Does not own the backend; the store does. Do not use it once useBackend() has been called
    // with another one.
    PostgresRunBackend* backend = nullptr;
};

} // namespace

// Drives PostgresRunBackend mostly through HistoryStore, as the program would, and goes to the
// backend directly where the count of added runs matters. Tests create databases of their own, so
// counts over the whole runs table are exact. Reads for a user depend on the class name in the
// state at that moment, so it is set before them. What the server really holds is checked with
// plain SQL, past the code under test.
class tst_PostgresRunBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keptRunsReadBack();
    void runHandedOverTwiceIsKeptOnce();
    void classesKeepUsersApart();
    void classRunsByDay_data();
    void classRunsByDay();
    void eraseTakesOneUserOfOneClass();
    void unusableServerFailsAtOnce_data();
    void unusableServerFailsAtOnce();

private:
    QString m_database;
};

void tst_PostgresRunBackend::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    // ServerHistory sets no password, so libpq has to find it through this file.
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
}

void tst_PostgresRunBackend::keptRunsReadBack()
{
    const QString database = PostgresServer::shared().createDatabase(QStringLiteral("readback"));
    ServerHistory server(database);
    // Must equal the class of the runs recorded below, since the reads look only within the
    // current class.
    server.state.ClassName = QStringLiteral("1年2組");
    // Scores 100, 101 and 102, started at 08:30, 08:31 and 08:32.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(server.history.record(run(QStringLiteral("1年2組"), QStringLiteral("Tanaka"), 100 + i,
                                           kMorning.addSecs(60 * i))),
                 HistoryStatus::Written);
    // Signed in under another spelling that the settings file folds to the same name.
    const std::vector<RunRecord> runs =
        server.history.latestRuns(QStringLiteral(" TANAKA "), CourseChoice{Drill::Japanese, 3, 1}, 2);
    // The limit of 2 drops the oldest run, and the rest come oldest first: 101, then 102.
    QCOMPARE(runs.size(), size_t(2));
    QCOMPARE(runs[0].score, 101);
    QCOMPARE(runs[1].score, 102);
    QCOMPARE(runs[1].listName, QStringLiteral("ことわざ"));
    QCOMPARE(runs[1].inputWay, 1);
    QCOMPARE(runs[1].className, QStringLiteral("1年2組"));
    QCOMPARE(runs[1].startedAt, kMorning.addSecs(120));
    // run() gave no uid, so it was assigned on the way to the server.
    QVERIFY(!runs[1].uid.isEmpty());
    QCOMPARE(server.history.runCount(QStringLiteral("tanaka")), 3);
    // The keys of the latest two runs are summed: key 26 was counted twice in each, giving 4, key
    // 47 missed once in each, giving 2, and one timed hit of 250 ms in each gives 500.
    const KeyWindow keys = server.history.latestKeys(QStringLiteral("tanaka"), 2);
    QCOMPARE(keys.runs, 2);
    QCOMPARE(keys.keys.targets[26], 4);
    QCOMPARE(keys.keys.misses[47], 2);
    QCOMPARE(keys.keys.timedHits[26], 2);
    QCOMPARE(keys.keys.hitMs[26], 500);
    int timedRuns = 0;
    // A limit above the number of kept runs is no error: 5 are asked for and 3 come, each with its
    // own 250 ms and not a sum.
    QVERIFY(server.history.forEachLatestRunKeys(QStringLiteral("tanaka"), 5, [&](const RunRecord& r) {
        timedRuns += r.keysTimed && r.keys.hitMs[26] == 250 && r.drill == Drill::Japanese;
        return true;
    }));
    QCOMPARE(timedRuns, 3);
    QVERIFY(server.history.problem().isEmpty());
}

void tst_PostgresRunBackend::runHandedOverTwiceIsKeptOnce()
{
    const QString database = PostgresServer::shared().createDatabase(QStringLiteral("twice"));
    ServerHistory server(database);
    RunRecord once = run(QString(), QStringLiteral("Sato"), 90, kMorning);
    // A fixed uid makes both calls hand over the same run.
    once.uid = QStringLiteral("5f0c8a52-3d1e-4a57-9b1c-000000000001");
    // Starts at a value that store() should not leave, so the 1 and the 0 below must have been
    // written by it.
    qint64 added = -1;
    QVERIFY(server.backend
                ->store(
                    1, [&](qint64) -> const RunRecord& { return once; }, added)
                .ok());
    QCOMPARE(added, 1);
    // A run that is already there is a success that adds nothing, not an error. Sending again
    // after an unclear end therefore does no harm.
    QVERIFY(server.backend
                ->store(
                    1, [&](qint64) -> const RunRecord& { return once; }, added)
                .ok());
    QCOMPARE(added, 0);
    QCOMPARE(PostgresServer::shared().value(database, QStringLiteral("SELECT count(*) FROM runs")),
             QStringLiteral("1"));
}

void tst_PostgresRunBackend::classesKeepUsersApart()
{
    const QString database = PostgresServer::shared().createDatabase(QStringLiteral("classes"));
    ServerHistory server(database);
    const QString tanaka = QStringLiteral("田中");
    QCOMPARE(server.history.record(run(QStringLiteral("1年1組"), tanaka, 50, kMorning)),
             HistoryStatus::Written);
    QCOMPARE(server.history.record(run(QStringLiteral("1年2組"), tanaka, 70, kMorning)),
             HistoryStatus::Written);
    QCOMPARE(server.history.record(run(QStringLiteral("1年2組"), tanaka, 80, kMorning)),
             HistoryStatus::Written);
    // The same store and backend serve both classes; a change in the state takes effect at the
    // next read.
    server.state.ClassName = QStringLiteral("1年1組");
    QCOMPARE(server.history.runCount(tanaka), 1);
    server.state.ClassName = QStringLiteral("1年2組");
    QCOMPARE(server.history.runCount(tanaka), 2);
    QList<int> scores;
    QVERIFY(server.history.forEachRun(tanaka, [&](const RunRecord& r) { scores.append(r.score); }));
    // Both runs start at the same moment, so the order expected here is the one they were recorded
    // in.
    QCOMPARE(scores, (QList<int>{70, 80}));
    // The CSV's read: the figures and the clock reading of the same runs.
    QStringList figures;
    QVERIFY(server.history.forEachRunFigures(tanaka, [&](const RunRecord& r) {
        figures.append(
            QStringLiteral("%1 %2").arg(r.score).arg(r.startedAt.toString(QStringLiteral("HH:mm"))));
        return true;
    }));
    // Each entry is a score and a clock reading, such as "70 08:30", so a shift between time zones
    // on the way would show.
    QCOMPARE(figures, (QStringList{QStringLiteral("70 %1").arg(kMorning.toString(QStringLiteral("HH:mm"))),
                                   QStringLiteral("80 %1").arg(kMorning.toString(QStringLiteral("HH:mm")))}));
}

void tst_PostgresRunBackend::classRunsByDay_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<int>>("scores");
    const QDate first = kMorning.date();
    // An invalid QDate leaves that end of the range open.
    QTest::newRow("one class, every day") << "2組" << QDate() << QDate() << QList<int>{10, 20, 30};
    // The same day at both ends means that whole day: the run at 23:59:59 belongs to it, and those
    // of the days before and after do not.
    QTest::newRow("one class, the middle day")
        << "2組" << first.addDays(1) << first.addDays(1) << QList<int>{20};
    QTest::newRow("one class, from the second day")
        << "2組" << first.addDays(1) << QDate() << QList<int>{20, 30};
    // The 99 was recorded last but started at 08:30, before the 10 at 23:59:59, so runs come by
    // start time and not by class or by order of recording.
    QTest::newRow("every class, the first day") << "" << first << first << QList<int>{99, 10};
}

void tst_PostgresRunBackend::classRunsByDay()
{
    QFETCH(QString, className);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<int>, scores);
    // A static local is initialised once, so the rows share one filled database. Filling it for
    // each row would be needless, as the rows only read.
    static const QString database = [] {
        const QString name = PostgresServer::shared().createDatabase(QStringLiteral("byday"));
        ServerHistory server(name);
        // Late on each day, so that a day's end is at the edge of the range.
        for (int day = 0; day < 3; ++day)
            server.history.record(run(QStringLiteral("2組"), QStringLiteral("Ito"), 10 * (day + 1),
                                      QDateTime(kMorning.date().addDays(day), QTime(23, 59, 59))));
        server.history.record(run(QStringLiteral("3組"), QStringLiteral("Ito"), 99, kMorning));
        return name;
    }();
    ServerHistory server(database);
    QList<int> seen;
    // Starts at the 2 that run() counts for key 26 and can only fall, so a single run read without
    // its keys shows. With no runs it would stay 2, which the comparison of the scores catches.
    int keysOfEach = 2;
    QVERIFY(server.history.forEachClassRun(className, from, to, [&](const RunRecord& r) {
        seen.append(r.score);
        keysOfEach = std::min(keysOfEach, int(r.keys.targets[26]));
        return true;
    }));
    QCOMPARE(keysOfEach, 2);
    QCOMPARE(seen, scores);
}

void tst_PostgresRunBackend::eraseTakesOneUserOfOneClass()
{
    const QString database = PostgresServer::shared().createDatabase(QStringLiteral("erase"));
    ServerHistory server(database);
    server.history.record(run(QStringLiteral("A"), QStringLiteral("Kato"), 1, kMorning));
    server.history.record(run(QStringLiteral("A"), QStringLiteral("Kato"), 2, kMorning));
    server.history.record(run(QStringLiteral("B"), QStringLiteral("Kato"), 3, kMorning));
    // Names the class to erase from; the user's name alone would also fit the run in class B.
    server.state.ClassName = QStringLiteral("A");
    const HistoryErasure erased = server.history.eraseUser(QStringLiteral("kato"));
    QVERIFY2(erased.ok(), qUtf8Printable(erased.problem));
    QCOMPARE(erased.erasedRuns, 2);
    // Lists the scores that are left instead of counting them, which shows that the run kept is
    // the one of class B.
    QCOMPARE(PostgresServer::shared().value(database,
                                            QStringLiteral("SELECT string_agg(score::text, ',') FROM runs")),
             QStringLiteral("3"));
}

void tst_PostgresRunBackend::unusableServerFailsAtOnce_data()
{
    QTest::addColumn<QString>("why");
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("says");
    QTest::newRow("refused connection")
        << "closed port" << int(HistoryFault::Unreachable) << "接続できません";
    QTest::newRow("server that never answers")
        << "silent" << int(HistoryFault::Unreachable) << "接続できません";
    // The history has no separate fault for a refused password: it counts as Unreachable, and only
    // the message names the cause.
    QTest::newRow("wrong password") << "wrong password" << int(HistoryFault::Unreachable)
                                    << "パスワードを受け付けられませんでした";
    QTest::newRow("newer schema") << "newer" << int(HistoryFault::Newer) << "新しい版";
}

// Works in two halves. First the store and the reads must fail quickly with the expected message.
// Then the same run is recorded through the facade, has to wait, and is delivered once the cause
// is removed. Each row has its own way of breaking the server and of mending it.
void tst_PostgresRunBackend::unusableServerFailsAtOnce()
{
    QFETCH(QString, why);
    QFETCH(int, fault);
    QFETCH(QString, says);
    PostgresServer& server = PostgresServer::shared();
    const QString database = server.createDatabase(QStringLiteral("unusable"));
    const QByteArray passFile = qgetenv("PGPASSFILE");
    int port = 0;
    // Lives to the end of the function, so its port stays taken throughout the row that uses it.
    const SilentPort silent;
    if (why == QLatin1String("silent")) {
        QVERIFY(silent.port > 0);
        port = silent.port;
    } else if (why == QLatin1String("newer")) {
        // Recording a run first sets up the schema, so there is a version to raise. It also leaves
        // one run with score 1, which the later counts must allow for.
        QVERIFY(ServerHistory(database).history.record(run({}, QStringLiteral("Abe"), 1, kMorning)) ==
                HistoryStatus::Written);
        QVERIFY(server.psql(database, QStringLiteral("UPDATE kibarin_schema SET version = 7")));
    } else if (why == QLatin1String("closed port")) {
        port = server.port() == 1 ? 2 : 1; // nothing listens below 1024 here
    }
    ServerHistory history(database, port);
    if (why == QLatin1String("wrong password")) {
        // The real file is hidden as well, so that the right password cannot be found there.
        qputenv("PGPASSFILE", "/nonexistent/pgpass");
        history.state.HistoryServerPassword = QStringLiteral("not-the-password");
    }
    QElapsedTimer timer;
    timer.start();
    qint64 added = -1;
    RunRecord r = run({}, QStringLiteral("Abe"), 2, kMorning);
    // Called on the backend itself to see the bare result. Through record() the failure would come
    // back as Pending, as below.
    const HistoryResult stored = history.backend->store(
        1, [&](qint64) -> const RunRecord& { return r; }, added);
    // restart() returns the time so far and begins again at zero, so the two reads are timed
    // without the store.
    const qint64 storeTook = timer.restart();
    // A report right after reads nothing and does not wait again.
    QCOMPARE(history.history.runCount(QStringLiteral("Abe")), 0);
    QVERIFY(history.history.latestRuns(QStringLiteral("Abe"), CourseChoice{}, 10).empty());
    const qint64 readsTook = timer.elapsed();
    QCOMPARE(stored.status, HistoryStatus::Failed);
    QCOMPARE(int(stored.fault), fault);
    QVERIFY2(stored.problem.contains(says), qUtf8Printable(stored.problem));
    // The message must outlast the reads, so that an empty report can still be explained.
    QVERIFY2(history.history.problem().contains(says), qUtf8Printable(history.history.problem()));
    // Also set on failure: the -1 from above must be gone.
    QCOMPARE(added, 0);
    QVERIFY2(storeTook < 5000, qPrintable(QString::number(storeTook)));
    // Here the server does answer, so this row is left out of the one-second limit on reads.
    if (why != QLatin1String("newer"))
        QVERIFY2(readsTook < 1000, qPrintable(QString::number(readsTook)));

    // The run's end as the practice clock sees it: the run waits on the PC, and once the server can
    // be used again it is kept there once.
    QTemporaryDir folder;
    // Set before record(), so that a run which has to wait is put in a folder that is removed
    // after the test.
    history.state.DataDir = folder.path() + u'/';
    QCOMPARE(history.history.record(r), HistoryStatus::Pending);
    QCOMPARE(history.history.pendingRuns(), 1);
    if (why == QLatin1String("newer")) {
        // Only the run with score 1 from the preparation: neither store() nor record() wrote into
        // the newer schema.
        QCOMPARE(server.value(database, QStringLiteral("SELECT count(*) FROM runs")), QStringLiteral("1"));
        QVERIFY(server.psql(database, QStringLiteral("UPDATE kibarin_schema SET version = %1")
                                          .arg(PostgresConnection::kSchemaVersion)));
    } else if (why == QLatin1String("wrong password")) {
        // The same backend must pick up the corrected password from the state. The password file
        // is still hidden, so the password can come from nowhere else.
        history.state.HistoryServerPassword = server.password();
    } else {
        // The port is part of the address given when a backend is built, so these rows need a new
        // one. The waiting run must survive the exchange, and the struct's backend pointer is not
        // used from here on.
        history.history.useBackend(std::make_unique<PostgresRunBackend>(
            history.state, PostgresAddresses::parse(server.uri(database)).address));
    }
    QVERIFY2(history.history.deliverPending(), qUtf8Printable(history.history.problem()));
    // A second delivery finds nothing waiting, which must count as success and must not send the
    // run again.
    QVERIFY(history.history.deliverPending());
    // Put back only after the delivery; earlier, the wrong-password row could have got in through
    // the file.
    qputenv("PGPASSFILE", passFile);
    // Score 2 picks out the delivered run, as the row with the newer schema also holds one with
    // score 1.
    QCOMPARE(server.value(database, QStringLiteral("SELECT count(*) FROM runs WHERE score = 2")),
             QStringLiteral("1"));
}

QTEST_GUILESS_MAIN(tst_PostgresRunBackend)
#include "tst_PostgresRunBackend.moc"
