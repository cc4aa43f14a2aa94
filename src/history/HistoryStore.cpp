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

HistoryStatus HistoryStore::record(const RunRecord& run)
{
    RunRecord kept = run;
    if (kept.uid.isEmpty())
        kept.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    qint64 added = 0;
    const HistoryResult result = m_backend->store(
        1, [&kept](qint64) -> const RunRecord& { return kept; }, added);
    took(result, true);
    return result.status;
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

bool HistoryStore::forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                   const RunVisitor& visit)
{
    const HistoryResult result = m_backend->forEachClassRun(className, from, to, visit);
    took(result, false);
    return result.status == HistoryStatus::Written || result.status == HistoryStatus::NotKept;
}

HistoryErasure HistoryStore::eraseUser(const QString& userName)
{
    const HistoryErasure erasure = m_backend->eraseUser(owner(userName));
    took(erasure, erasure.ok());
    return erasure;
}
