#include "history/HistoryStore.h"

#include "app/AppState.h"
#include "history/SqliteRunBackend.h"

#include <QUuid>

// The SQLite backend's file, named here as well: the two are set up in no fixed order at start.
const QString HistoryStore::kFileName = QStringLiteral("kibarin-history.sqlite3");

static_assert(HistoryStore::kSchemaVersion == SqliteRunBackend::kSchemaVersion);
static_assert(HistoryStore::kApplicationId == SqliteRunBackend::kApplicationId);

HistoryStore::HistoryStore(const AppState& state)
    : m_state(state), m_backend(std::make_unique<SqliteRunBackend>(state))
{}

HistoryStore::~HistoryStore() = default;

void HistoryStore::useBackend(std::unique_ptr<RunBackend> backend)
{
    m_backend = std::move(backend);
    m_setAsideSeen.clear();
}

QString HistoryStore::path() const
{
    return m_backend->location();
}

RunOwner HistoryStore::owner(const QString& userName) const
{
    return RunOwner::of(m_state.ClassName, userName);
}

void HistoryStore::log(const QString& text)
{
    if (m_logged.contains(text))
        return;
    m_logged.insert(text);
    qWarning("practice history: %s", qUtf8Printable(text));
}

bool HistoryStore::took(const HistoryResult& result, bool wrote)
{
    const QString aside = m_backend->setAsidePath();
    if (aside != m_setAsideSeen) {
        m_setAsideSeen = aside;
        if (!aside.isEmpty()) {
            m_notice =
                QStringLiteral("履歴ファイルとして読めないファイルを %1 として残し、新しい履歴を始めました")
                    .arg(aside);
            log(m_notice);
        }
    }
    if (!result.ok() && result.status != HistoryStatus::NotKept) {
        m_failure = result.problem;
        log(m_failure);
    } else if (result.ok() && wrote) {
        m_failure.clear();
    }
    m_problem = m_failure.isEmpty() ? m_notice : m_failure;
    return result.ok();
}

PendingJournal& HistoryStore::journal()
{
    m_journal.setFolder(m_state.DataDir);
    return m_journal;
}

HistoryResult HistoryStore::store(const RunRecord& run)
{
    qint64 added = 0;
    return m_backend->store(
        1, [&run](qint64) -> const RunRecord& { return run; }, added);
}

HistoryStatus HistoryStore::record(const RunRecord& run)
{
    RunRecord kept = run;
    if (kept.uid.isEmpty())
        kept.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    PendingJournal& waiting = journal();
    if (waiting.path().isEmpty() || waiting.isEmpty()) {
        const HistoryResult result = store(kept);
        if (result.ok() || result.status == HistoryStatus::NotKept) {
            took(result, true);
            return result.status;
        }
        return keepForLater(kept, result);
    }
    // Runs wait already: this one goes behind them, and they are all handed over in one go.
    const HistoryResult appended = waiting.append(kept, QString());
    if (!appended.ok()) {
        // Kept out of order rather than not at all.
        const HistoryResult result = store(kept);
        took(result.ok() ? result : appended, result.ok());
        return result.ok() ? HistoryStatus::Written : HistoryStatus::Failed;
    }
    return deliver().contains(kept.uid) ? HistoryStatus::Written : HistoryStatus::Pending;
}

HistoryStatus HistoryStore::keepForLater(const RunRecord& run, const HistoryResult& failure)
{
    took(failure, false);
    const HistoryResult appended = journal().append(run, failure.problem);
    if (appended.ok())
        return HistoryStatus::Pending;
    took(HistoryResult::failed(appended.fault, failure.problem + QStringLiteral("。") + appended.problem),
         false);
    return HistoryStatus::Failed;
}

QSet<QString> HistoryStore::deliver()
{
    QSet<QString> delivered;
    PendingJournal& waiting = journal();
    if (waiting.path().isEmpty() || waiting.isEmpty())
        return delivered;
    PendingJournal::Waiting runs;
    if (!took(waiting.read(runs), false))
        return delivered;
    if (runs.runs.empty()) {
        // Only what a crash cut short: nothing to hand over, and the journal is empty again.
        took(waiting.remove([](const RunRecord&) { return false; }), false);
        return delivered;
    }
    qint64 added = 0;
    const HistoryResult stored = m_backend->store(
        qint64(runs.runs.size()), [&runs](qint64 i) -> const RunRecord& { return runs.runs[size_t(i)]; },
        added);
    if (!took(stored, true))
        return delivered;
    for (const RunRecord& run : runs.runs)
        delivered.insert(run.uid);
    // Should this fail, the runs are handed over again later and kept once all the same.
    took(waiting.remove([&delivered](const RunRecord& run) { return delivered.contains(run.uid); }), false);
    return delivered;
}

bool HistoryStore::deliverPending()
{
    deliver();
    return journal().isEmpty();
}

qint64 HistoryStore::pendingRuns()
{
    PendingJournal::Waiting runs;
    journal().read(runs);
    return qint64(runs.runs.size());
}

QString HistoryStore::pendingReason()
{
    if (!m_failure.isEmpty())
        return m_failure;
    PendingJournal::Waiting runs;
    journal().read(runs);
    return runs.why;
}

HistoryStatus HistoryStore::recordAll(qint64 count, const std::function<void(qint64, RunRecord&)>& fill)
{
    RunRecord run;
    qint64 added = 0;
    const HistoryResult result = m_backend->store(
        count,
        [&](qint64 i) -> const RunRecord& {
            run = RunRecord{};
            fill(i, run);
            if (run.uid.isEmpty())
                run.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            return run;
        },
        added);
    took(result, true);
    return result.status;
}

std::vector<RunRecord> HistoryStore::latestRuns(const QString& user, const CourseChoice& choice, int limit)
{
    return latestRuns(owner(user), choice, limit);
}

std::vector<RunRecord> HistoryStore::latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit)
{
    std::vector<RunRecord> runs;
    took(m_backend->latestRuns(owner, choice, limit, runs), false);
    return runs;
}

KeyWindow HistoryStore::latestKeys(const QString& user, int runs)
{
    return latestKeys(owner(user), runs);
}

KeyWindow HistoryStore::latestKeys(const RunOwner& owner, int runs)
{
    KeyWindow window;
    took(m_backend->latestKeys(owner, runs, window), false);
    return window;
}

bool HistoryStore::forEachLatestRunKeys(const QString& user, int runs, const RunVisitor& visit)
{
    return took(m_backend->forEachLatestRunKeys(owner(user), runs, visit), false);
}

qint64 HistoryStore::runCount(const QString& user)
{
    return runCount(owner(user));
}

qint64 HistoryStore::runCount(const RunOwner& owner)
{
    qint64 count = 0;
    took(m_backend->runCount(owner, count), false);
    return count;
}

bool HistoryStore::forEachRun(const QString& user, const std::function<void(const RunRecord&)>& visit)
{
    return forEachRun(owner(user), visit);
}

bool HistoryStore::forEachRun(const RunOwner& owner, const std::function<void(const RunRecord&)>& visit)
{
    const HistoryResult result = m_backend->forEachRun(owner, [&visit](const RunRecord& run) {
        visit(run);
        return true;
    });
    took(result, false);
    return result.status == HistoryStatus::Written || result.status == HistoryStatus::NotKept;
}

bool HistoryStore::forEachRunFigures(const QString& user, const RunVisitor& visit)
{
    return figuresOf(user, std::nullopt, visit);
}

bool HistoryStore::forEachRunFigures(const QString& user, Drill drill, const RunVisitor& visit)
{
    return figuresOf(user, drill, visit);
}

bool HistoryStore::figuresOf(const QString& user, std::optional<Drill> drill, const RunVisitor& visit)
{
    const HistoryResult result = m_backend->forEachRunFigures(owner(user), drill, visit);
    took(result, false);
    return result.status == HistoryStatus::Written || result.status == HistoryStatus::NotKept;
}

bool HistoryStore::forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                   const RunVisitor& visit)
{
    const HistoryResult result = m_backend->forEachClassRun(className, from, to, visit);
    took(result, false);
    return result.status == HistoryStatus::Written || result.status == HistoryStatus::NotKept;
}

HistoryErasure HistoryStore::eraseUser(const QString& userName)
{
    // The user's waiting runs go too: handed over first, so that they are erased with the others, and
    // taken out of the journal where they could not be, so that they never come back.
    deliver();
    const RunOwner erased = owner(userName);
    HistoryErasure erasure = m_backend->eraseUser(erased);
    if (erasure.status != HistoryStatus::Failed) {
        const HistoryResult dropped = journal().remove([&erased](const RunRecord& run) {
            const RunOwner of = RunOwner::of(run.className, run.user);
            return of.className == erased.className && of.userKey == erased.userKey;
        });
        if (!dropped.ok())
            static_cast<HistoryResult&>(erasure) = dropped;
    }
    took(erasure, erasure.ok());
    return erasure;
}
