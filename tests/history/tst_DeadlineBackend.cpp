// The server's history kept off the caller's thread: whatever the server does (silent from the
// start, hung once connected, answering a byte a second), a run's end returns within the deadline
// with the run in the pending journal, and once the server answers again every run is on it once;
// a reading past its deadline asks whether to wait on, and gets its answer when it does.
#include "history/DeadlineBackend.h"

#include "app/AppState.h"
#include "history/HistoryStore.h"
#include "history/PostgresRunBackend.h"
#include "support/PostgresServer.h"
#include "support/ServerProxy.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>

namespace {

// Within the deadline, and a little for the thread hand-over.
constexpr qint64 kBoundMs = DeadlineBackend::kDeadlineMs + 700;

RunRecord run(const QString& user, int score)
{
    RunRecord r;
    r.user = user;
    r.startedAt = QDateTime(QDate(2026, 12, 1), QTime(8, score % 60));
    r.timeMode = 1; // one minute
    r.seconds = 60;
    r.hits = score + 5;
    r.misses = 5;
    r.score = score;
    r.keys.count(26, false);
    return r;
}

class Waiting final : public ServerWaiting
{
public:
    explicit Waiting(std::function<bool(int)> answer) : m_answer(std::move(answer)) {}
    bool keepWaiting(qint64) override { return m_answer(++asked); }
    int asked = 0;

private:
    std::function<bool(int)> m_answer;
};

// A PC whose history is the tests' server, reached on port (a proxy or a silent port).
struct Pc
{
    Pc(const QString& database, int port)
    {
        state.DataDir = folder.path() + u'/';
        PostgresAddress address = PostgresAddresses::parse(PostgresServer::shared().uri(database)).address;
        address.port = port;
        history.useBackend(PostgresRunBackend::offThread(state, address));
    }

    QTemporaryDir folder;
    AppState state;
    HistoryStore history{state};
};

QString count(const QString& database, const QString& where = QStringLiteral("true"))
{
    return PostgresServer::shared().value(database,
                                          QStringLiteral("SELECT count(*) FROM runs WHERE ") + where);
}

// A store that takes its time over each run, as a busy server does, and counts the runs it took.
class SlowStore final : public RunBackend
{
public:
    explicit SlowStore(std::atomic<int>& taken) : m_taken(taken) {}
    QString location() const override { return QStringLiteral("slow"); }
    HistoryResult store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                        qint64& added) override
    {
        for (qint64 i = 0; i < count; ++i) {
            runAt(i);
            QThread::msleep(kStepMs);
            ++m_taken;
        }
        added = count;
        return HistoryResult::written();
    }
    HistoryResult latestRuns(const RunOwner&, const CourseChoice&, int, std::vector<RunRecord>&) override
    {
        return {};
    }
    HistoryResult latestKeys(const RunOwner&, int, KeyWindow&) override { return {}; }
    HistoryResult runCount(const RunOwner&, qint64&) override { return {}; }
    HistoryResult forEachRun(const RunOwner&, const RunVisitor&) override { return {}; }
    HistoryResult forEachClassRun(const QString&, const QDate&, const QDate&, const RunVisitor&) override
    {
        return {};
    }
    HistoryErasure eraseUser(const RunOwner&) override { return {}; }

    static constexpr int kStepMs = 100;

private:
    std::atomic<int>& m_taken;
};

} // namespace

class tst_DeadlineBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void runEndReturnsWithinTheDeadline_data();
    void runEndReturnsWithinTheDeadline();
    void lateReadingWaitsOnOrStops_data();
    void lateReadingWaitsOnOrStops();
    void aBatchTakenLateIsAcknowledgedOnce();
};

void tst_DeadlineBackend::initTestCase()
{
    PostgresServer& server = PostgresServer::shared();
    QVERIFY2(server.running(), qUtf8Printable(server.problem()));
    qputenv("PGPASSFILE", server.passwordFile().toLocal8Bit());
}

void tst_DeadlineBackend::runEndReturnsWithinTheDeadline_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("hung once connected") << int(ServerProxy::Mode::Silent);
    QTest::newRow("one byte a second") << int(ServerProxy::Mode::Slow);
    QTest::newRow("silent from the start") << -1;
}

void tst_DeadlineBackend::runEndReturnsWithinTheDeadline()
{
    QFETCH(int, mode);
    PostgresServer& server = PostgresServer::shared();
    const QString database = server.createDatabase(QStringLiteral("deadline"));
    QVERIFY(!database.isEmpty());
    ServerProxy proxy(server.host(), server.port());
    const SilentPort silent;
    QVERIFY(proxy.port() > 0 && silent.port > 0);
    Pc pc(database, mode < 0 ? silent.port : proxy.port());
    if (mode >= 0) {
        QCOMPARE(pc.history.record(run(QStringLiteral("Abe"), 1)), HistoryStatus::Written);
        proxy.setMode(ServerProxy::Mode(mode));
    }

    RunRecord late = run(QStringLiteral("Abe"), 2);
    late.uid = QStringLiteral("6f1c1f0e-2b7d-4d55-9a57-000000000002");
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(pc.history.record(late), HistoryStatus::Pending);
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(pc.history.pendingRuns(), 1);
    QVERIFY2(pc.history.problem().contains(QStringLiteral("応答しませんでした")),
             qUtf8Printable(pc.history.problem()));
    // The report's readings right after wait no second deadline each.
    timer.restart();
    pc.history.runCount(QStringLiteral("Abe"));
    pc.history.latestRuns(QStringLiteral("Abe"), CourseChoice{}, 10);
    pc.history.latestKeys(QStringLiteral("Abe"), 20);
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed())));
    // The next run's end goes behind the waiting one, as quickly.
    timer.restart();
    QCOMPARE(pc.history.record(run(QStringLiteral("Abe"), 3)), HistoryStatus::Pending);
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed())));
    if (mode < 0)
        return;

    // The server answers again: the runs are handed over, and the one the server may have taken
    // late as well is there once.
    proxy.setMode(ServerProxy::Mode::Forward);
    QTRY_VERIFY_WITH_TIMEOUT(pc.history.deliverPending(), 20000);
    QCOMPARE(count(database), QStringLiteral("3"));
    QCOMPARE(count(database, QStringLiteral("run_uid = '%1'").arg(late.uid)), QStringLiteral("1"));
    QCOMPARE(pc.history.runCount(QStringLiteral("Abe")), 3);
}

void tst_DeadlineBackend::lateReadingWaitsOnOrStops_data()
{
    QTest::addColumn<bool>("waitOn");
    QTest::newRow("waits on") << true;
    QTest::newRow("stops") << false;
}

void tst_DeadlineBackend::lateReadingWaitsOnOrStops()
{
    QFETCH(bool, waitOn);
    PostgresServer& server = PostgresServer::shared();
    const QString database = server.createDatabase(QStringLiteral("waiting"));
    ServerProxy proxy(server.host(), server.port());
    Pc pc(database, proxy.port());
    for (int score = 1; score <= 3; ++score)
        QCOMPARE(pc.history.record(run(QStringLiteral("Abe"), score)), HistoryStatus::Written);
    proxy.setMode(ServerProxy::Mode::Silent);

    // Asked now and then once the deadline is past; after a few times the server comes back.
    Waiting waiting([&](int asked) {
        if (asked == 5 && waitOn)
            proxy.setMode(ServerProxy::Mode::Forward);
        return waitOn || asked < 3;
    });
    const WaitingScope scope(pc.history, waiting);
    QElapsedTimer timer;
    timer.start();
    std::vector<RunRecord> seen;
    const bool read =
        pc.history.forEachRun(QStringLiteral("Abe"), [&](const RunRecord& r) { seen.push_back(r); });
    QVERIFY(waiting.asked >= 3);
    if (waitOn) {
        QVERIFY(read);
        QCOMPARE(seen.size(), size_t(3));
        QCOMPARE(seen.back().score, 3);
        return;
    }
    QVERIFY(!read);
    QVERIFY(seen.empty());
    QVERIFY2(timer.elapsed() < kBoundMs + 3 * DeadlineBackend::kWaitStepMs,
             qPrintable(QString::number(timer.elapsed())));
    // Stopped, the reading was cut off: the worker is free for the next call at once.
    proxy.setMode(ServerProxy::Mode::Forward);
    QTRY_COMPARE_WITH_TIMEOUT(pc.history.runCount(QStringLiteral("Abe")), 3, 10000);
}

// A batch that takes longer than the deadline: its caller gives up at the deadline, the worker goes
// on (each run a step, so it is never cut off as stuck) and keeps it all; handed over again, the
// batch is acknowledged at once without going to the store a second time.
void tst_DeadlineBackend::aBatchTakenLateIsAcknowledgedOnce()
{
    std::atomic<int> taken{0};
    DeadlineBackend backend(QStringLiteral("slow"), [&taken] { return std::make_unique<SlowStore>(taken); });
    const int runs = (DeadlineBackend::kDeadlineMs * 2) / SlowStore::kStepMs;
    std::vector<RunRecord> batch(size_t(runs), run(QStringLiteral("Abe"), 1));
    for (int i = 0; i < runs; ++i)
        batch[size_t(i)].uid = QStringLiteral("6f1c1f0e-2b7d-4d55-9a57-%1").arg(i, 12, 10, QLatin1Char('0'));
    const auto runAt = [&batch](qint64 i) -> const RunRecord& { return batch[size_t(i)]; };
    QElapsedTimer timer;
    timer.start();
    qint64 added = -1;
    const HistoryResult first = backend.store(runs, runAt, added);
    QVERIFY2(timer.elapsed() < kBoundMs, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(first.status, HistoryStatus::Failed);
    QCOMPARE(added, 0);
    QTRY_COMPARE_WITH_TIMEOUT(taken.load(), runs, 10000);
    // The worker is done with it: the same batch again is acknowledged without a run taken twice.
    QTest::qWait(2 * SlowStore::kStepMs);
    timer.restart();
    QVERIFY(backend.store(runs, runAt, added).ok());
    QVERIFY(timer.elapsed() < SlowStore::kStepMs);
    QCOMPARE(taken.load(), runs);
    // Acknowledged once: a third handing over goes to the store again (and the uid keeps it once there).
    QVERIFY(backend.store(1, runAt, added).ok());
    QCOMPARE(taken.load(), runs + 1);
}

QTEST_GUILESS_MAIN(tst_DeadlineBackend)
#include "tst_DeadlineBackend.moc"
