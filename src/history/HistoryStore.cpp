/*
 * Sends each finished run straight to the backend or, when others already wait or the backend
 * fails, through the pending journal, from which deliver() moves one batch at a time. took() turns
 * the results into the failure and notice texts behind problem(). m_cursor carries the place in
 * the journal from one delivery to the next, so a large journal is worked off in slices. Readings
 * go to the backend; levels asked for by user name also take in the journal's runs, and
 * assignments fall back on a JSON copy in the data folder. The class and data folder are read from
 * the AppState at each use, so a change there counts from the next call.
 */
#include "history/HistoryStore.h"

#include "app/AppState.h"
#include "history/RunLimits.h"
#include "history/SqliteRunBackend.h"

#include "settings/DurableFile.h"
#include "settings/FileReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <optional>

// The SQLite backend's file, named here as well: the two are set up in no fixed order at start.
const QString HistoryStore::kFileName = QStringLiteral("kibarin-history.sqlite3");

// The header states both numbers without including the SQLite backend; should one side change
// alone, the build stops here.
static_assert(HistoryStore::kSchemaVersion == SqliteRunBackend::kSchemaVersion);
static_assert(HistoryStore::kApplicationId == SqliteRunBackend::kApplicationId);

// Only references are kept, so the store and the waiting must both outlive the scope.
WaitingScope::WaitingScope(HistoryStore& history, ServerWaiting& waiting)
    : m_history(history), m_waiting(waiting)
{
    history.setWaiting(&waiting);
}

// The backend lets go of the waiting before it is told that the wait is over, so no later call can
// ask it. Scopes do not nest: the end of an inner one leaves the outer one without its waiting.
WaitingScope::~WaitingScope()
{
    m_history.setWaiting(nullptr);
    m_waiting.waitOver();
}

// Holds the state by reference, so it must outlive the store.
HistoryStore::HistoryStore(const AppState& state)
    : m_state(state), m_backend(std::make_unique<SqliteRunBackend>(state))
{}

HistoryStore::~HistoryStore() = default;

// A waiting set on the old backend is not carried over; setWaiting has to be called again for the
// new one.
void HistoryStore::useBackend(std::unique_ptr<RunBackend> backend)
{
    m_backend = std::move(backend);
    // Counted from empty, a file the new backend has set aside is news to took(), even under the
    // path seen before.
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

// Each distinct text is logged once in the store's lifetime, so a failure repeated at every run's
// end gives one line. Texts that differ only in a number count as different.
void HistoryStore::log(const QString& text)
{
    if (m_logged.contains(text))
        return;
    m_logged.insert(text);
    qWarning("practice history: %s", qUtf8Printable(text));
}

// A failure stays until a write succeeds: a successful reading passes wrote = false and leaves it
// standing, since runs may still be unwritten. Returns result.ok(), so NotKept gives false
// although it is not noted as a failure.
bool HistoryStore::took(const HistoryResult& result, bool wrote)
{
    const QString aside = m_backend->setAsidePath();
    // Asked after every operation, but acted on only when the path changes, so one file set aside
    // gives one notice.
    if (aside != m_setAsideSeen) {
        m_setAsideSeen = aside;
        // Tested first, because the plain non-empty test below would match it too. Here only a log
        // beside the history was moved away and no new history was begun, so the text differs.
        if (aside.contains(QStringLiteral("-wal.foreign-"))) {
            m_notice = QStringLiteral("履歴ファイルのそばにあった別のファイルのログを %1 として残しました。"
                                      "この履歴には使いません")
                           .arg(aside);
            log(m_notice);
        } else if (!aside.isEmpty()) {
            m_notice =
                QStringLiteral("履歴ファイルとして読めないファイルを %1 として残し、新しい履歴を始めました")
                    .arg(aside);
            log(m_notice);
        }
    }
    // NotKept means there is no data folder yet: it neither sets a failure nor clears one.
    if (!result.ok() && result.status != HistoryStatus::NotKept) {
        m_failure = result.problem;
        log(m_failure);
    } else if (result.ok() && wrote) {
        m_failure.clear();
    }
    // A failure hides the notice; once a write clears the failure, the notice shows again.
    m_problem = m_failure.isEmpty() ? m_notice : m_failure;
    return result.ok();
}

// Every use of the journal goes through here, so that it follows a data folder changed while the
// program runs.
PendingJournal& HistoryStore::journal()
{
    m_journal.setFolder(m_state.DataDir);
    // Made with its room before the history needs it: a history that fills the disk leaves the
    // next runs somewhere to wait.
    if (m_reserved != m_state.DataDir) {
        // Noted whatever reserve() comes to, so the room is asked for once per folder and not at
        // every call.
        m_reserved = m_state.DataDir;
        m_journal.reserve();
    }
    return m_journal;
}

// Failed even when the journal kept the run aside, because the run will not reach the history from
// there.
HistoryStatus HistoryStore::keepAside(const RunRecord& run, const QString& why)
{
    const HistoryResult kept = journal().keepAside(run, why);
    const QString problem = QStringLiteral("範囲外の練習は履歴に記録しません（%1）").arg(why) +
                            (kept.ok() ? QStringLiteral("。%1 に残しました").arg(journal().damagedPath())
                                       : QStringLiteral("。") + kept.problem);
    took(HistoryResult::failed(HistoryFault::Other, problem), false);
    return HistoryStatus::Failed;
}

// Does not call took(): record() first decides whether the journal can still save the run.
HistoryResult HistoryStore::store(const RunRecord& run)
{
    qint64 added = 0;
    return m_backend->store(
        1, [&run](qint64) -> const RunRecord& { return run; }, added);
}

HistoryStatus HistoryStore::record(const RunRecord& run)
{
    RunRecord kept = run;
    // The uid is settled before the first try. If the backend takes the run late and the journal
    // hands it over again, both carry the same uid and it is kept once.
    if (kept.uid.isEmpty())
        kept.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (const QString broken = RunLimits::brokenRule(kept); !broken.isEmpty())
        return keepAside(kept, broken);
    PendingJournal& waiting = journal();
    if (waiting.path().isEmpty() || waiting.isEmpty()) {
        const HistoryResult result = store(kept);
        // NotKept is returned as it is: without a data folder there is no journal to wait in
        // either.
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
        // When both failed, the journal's problem is the one reported; when the backend took the
        // run, the earlier failure is cleared.
        took(result.ok() ? result : appended, result.ok());
        return result.ok() ? HistoryStatus::Written : HistoryStatus::Failed;
    }
    // Only one batch is handed over, so behind PendingJournal::kBatchRuns or more waiting runs
    // this one is not in it and stays Pending.
    return deliver().contains(kept.uid) ? HistoryStatus::Written : HistoryStatus::Pending;
}

HistoryStatus HistoryStore::keepForLater(const RunRecord& run, const HistoryResult& failure)
{
    // Noted even if the journal takes the run, so problem() can say why it waits.
    took(failure, false);
    const HistoryResult appended = journal().append(run, failure.problem);
    if (appended.ok())
        return HistoryStatus::Pending;
    // Neither place took the run: the text now joins both reasons, the backend's first.
    took(HistoryResult::failed(appended.fault, failure.problem + QStringLiteral("。") + appended.problem),
         false);
    return HistoryStatus::Failed;
}

// Reads a batch, stores it, and only then settles it in the journal. Settling first would lose the
// runs if the program ended in between; this way they are at worst handed over twice.
QSet<QString> HistoryStore::deliver()
{
    QSet<QString> delivered;
    PendingJournal& waiting = journal();
    if (waiting.path().isEmpty() || waiting.isEmpty())
        return delivered;
    PendingJournal::Batch batch;
    if (!took(waiting.next(m_cursor, batch), false))
        return delivered;
    if (batch.keptAside > 0)
        log(QStringLiteral("記録待ちの練習のうち %1 行を %2 に残しました（%3）")
                .arg(batch.keptAside)
                .arg(waiting.damagedPath(), batch.asideWhy));
    if (!batch.problem.isEmpty())
        log(batch.problem);
    // A batch may hold no run, for instance when its lines were all kept aside. The cursor must
    // then move on by itself, or the next call would read the same lines again.
    if (batch.runs.empty()) {
        m_cursor = batch.after;
        return delivered;
    }
    qint64 added = 0;
    const HistoryResult stored = m_backend->store(
        qint64(batch.runs.size()), [&batch](qint64 i) -> const RunRecord& { return batch.runs[size_t(i)]; },
        added);
    // Returning before settle() leaves the runs in the journal for a later try.
    if (!took(stored, true))
        return delivered;
    // Every uid of the batch counts, whatever `added` says: a run the history already had is in it
    // just the same.
    for (const RunRecord& run : batch.runs)
        delivered.insert(run.uid);
    // Should this fail, the runs are handed over again later and kept once all the same.
    took(waiting.settle(m_cursor, batch, [](const RunRecord&) { return true; }), false);
    return delivered;
}

bool HistoryStore::deliverPending()
{
    return deliverSlice() == Delivery::Done;
}

// Stuck tells the caller to stop for now. A batch of damaged lines alone delivers nothing but
// moves the cursor, which gives More; a store that failed gives Stuck.
HistoryStore::Delivery HistoryStore::deliverSlice()
{
    if (journal().isEmpty())
        return Delivery::Done;
    const PendingJournal::Cursor before = m_cursor;
    const bool delivered = !deliver().isEmpty();
    if (journal().isEmpty())
        return Delivery::Done;
    // The inode is compared too, since the same offset in another file is not the same place.
    const bool moved = m_cursor.offset != before.offset || m_cursor.inode != before.inode;
    return delivered || moved ? Delivery::More : Delivery::Stuck;
}

qint64 HistoryStore::pendingRuns()
{
    return journal().waitingLines();
}

// A cursor of its own starts at the front and leaves m_cursor, the place of the delivery, alone.
QString HistoryStore::pendingReason()
{
    if (!m_failure.isEmpty())
        return m_failure;
    // The reason of the next waiting run: the journal's first batch, not all of it.
    PendingJournal::Cursor cursor;
    PendingJournal::Batch batch;
    journal().next(cursor, batch);
    return batch.why;
}

qint64 HistoryStore::keptAsideRuns()
{
    return journal().damagedLines();
}

QString HistoryStore::keptAsidePath()
{
    return journal().damagedPath();
}

// Goes past RunLimits and the journal: runs that fail here do not wait for later, and the caller
// has only the status to go by.
HistoryStatus HistoryStore::recordAll(qint64 count, const std::function<void(qint64, RunRecord&)>& fill)
{
    RunRecord run;
    qint64 added = 0;
    const HistoryResult result = m_backend->store(
        count,
        [&](qint64 i) -> const RunRecord& {
            // One record serves all the runs. It is emptied each time so that a field fill()
            // leaves unset does not keep the previous run's value; the reference returned holds
            // good only until the next call.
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

// A failed reading does not show in the returned list; problem() tells of it.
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
    // The visitor here cannot stop the reading, so the backend is always told to go on.
    const HistoryResult result = m_backend->forEachRun(owner, [&visit](const RunRecord& run) {
        visit(run);
        return true;
    });
    took(result, false);
    // NotKept counts as read: without a data folder there are no runs to visit, which is no
    // failure.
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

// No drill given (nullopt) means the runs of all drills.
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

std::vector<RunRecord> HistoryStore::waitingRuns(const QString& user)
{
    std::vector<RunRecord> found;
    PendingJournal& waiting = journal();
    if (waiting.path().isEmpty() || waiting.isEmpty())
        return found;
    PendingJournal::Waiting runs;
    if (!took(waiting.read(runs), false))
        return found;
    const RunOwner who = owner(user);
    for (RunRecord& run : runs.runs)
        if (run.className == who.className && RunOwner::keyOf(run.user) == who.userKey)
            found.push_back(std::move(run));
    return found;
}

std::vector<LevelPass> HistoryStore::levelPasses(const RunOwner& owner)
{
    std::vector<LevelPass> passes;
    took(m_backend->levelPasses(owner, passes), false);
    return passes;
}

// The history's passes come first, then levels found only in waiting runs. These come in the order
// they ended, so the first run of a level stands for it.
std::vector<LevelPass> HistoryStore::levelPasses(const QString& user)
{
    const RunOwner who = owner(user);
    std::vector<LevelPass> passes;
    took(m_backend->levelPasses(who, passes), false);
    QSet<QPair<int, QString>> known;
    for (const LevelPass& pass : passes)
        known.insert({pass.family, pass.level});
    for (const RunRecord& run : waitingRuns(user)) {
        if (run.level.isEmpty())
            continue;
        // The family belongs to the key: the same level name in two families is two passes.
        const int family = levelFamilyOf(run.drill, run.inputWay);
        if (known.contains({family, run.level}))
            continue;
        // Without this, two waiting runs of one level would give two passes.
        known.insert({family, run.level});
        passes.push_back(LevelPass{family, run.level, run});
    }
    return passes;
}

const QString HistoryStore::kAssignmentsFile = QStringLiteral("kibarin-assignments.json");

namespace {

// 4 MiB, that is 4,194,304 bytes.
constexpr qsizetype kAssignmentsLimit = 4 * 1024 * 1024;

// The keys and number forms must match assignmentOf(). An invalid date is written as an empty
// string and reads back as invalid.
QJsonObject assignmentJson(const Assignment& a)
{
    return {{QStringLiteral("uid"), a.uid},
            {QStringLiteral("class"), a.className},
            {QStringLiteral("title"), a.title},
            {QStringLiteral("drill"), int(a.drill)},
            {QStringLiteral("course"), a.course},
            {QStringLiteral("list"), a.listName},
            {QStringLiteral("input"), a.inputWay},
            {QStringLiteral("mode"), a.timeMode},
            {QStringLiteral("goal"), int(a.goal)},
            {QStringLiteral("target"), a.target},
            {QStringLiteral("level"), a.level},
            {QStringLiteral("from"), a.firstDay.toString(Qt::ISODate)},
            {QStringLiteral("to"), a.lastDay.toString(Qt::ISODate)},
            {QStringLiteral("closed"), a.closed}};
}

// A line of the cache: any field out of range makes the assignment one that cannot be read.
std::optional<Assignment> assignmentOf(const QJsonObject& o)
{
    Assignment a;
    a.uid = o.value(QStringLiteral("uid")).toString();
    a.className = o.value(QStringLiteral("class")).toString();
    a.title = o.value(QStringLiteral("title")).toString().left(200);
    // A missing or non-numeric field gives -1 and so is refused below, rather than passing as 0,
    // which is a valid value.
    const int drill = o.value(QStringLiteral("drill")).toInt(-1);
    const int mode = o.value(QStringLiteral("mode")).toInt(-1);
    const int goal = o.value(QStringLiteral("goal")).toInt(-1);
    // Checked before the casts to the enums: a drill of 2 passes, 3 does not. A new value of one
    // of these enums needs its limit raised here, or its assignments vanish from the copy.
    if (a.uid.isEmpty() || drill < 0 || drill > 2 || mode < 0 || mode > 2 || goal < 0 || goal > 3)
        return std::nullopt;
    a.drill = Drill(drill);
    a.course = o.value(QStringLiteral("course")).toInt();
    a.listName = o.value(QStringLiteral("list")).toString();
    // The input way and the target are brought into range instead: an input of 5 becomes 0, a
    // target of -3 becomes 0.
    a.inputWay = o.value(QStringLiteral("input")).toInt() == 1 ? 1 : 0;
    a.timeMode = mode;
    a.goal = AssignmentGoal(goal);
    a.target = std::max(0, o.value(QStringLiteral("target")).toInt());
    a.level = o.value(QStringLiteral("level")).toString();
    a.firstDay = QDate::fromString(o.value(QStringLiteral("from")).toString(), Qt::ISODate);
    a.lastDay = QDate::fromString(o.value(QStringLiteral("to")).toString(), Qt::ISODate);
    a.closed = o.value(QStringLiteral("closed")).toBool();
    return a;
}

} // namespace

std::vector<Assignment> HistoryStore::assignments(bool* fromCache, bool cacheOnly)
{
    std::vector<Assignment> found;
    const QString cache = m_state.DataDir.isEmpty() ? QString() : m_state.DataDir + kAssignmentsFile;
    // With cacheOnly, notKept() stands in for a reading, so the backend is not touched and the
    // copy is used below.
    const HistoryResult read =
        cacheOnly ? HistoryResult::notKept() : m_backend->assignments(m_state.ClassName, found);
    if (fromCache)
        *fromCache = !read.ok();
    if (read.ok()) {
        took(read, false);
        if (!cache.isEmpty()) {
            QJsonArray list;
            for (const Assignment& a : found)
                list.append(assignmentJson(a));
            const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("class"), m_state.ClassName},
                                                               {QStringLiteral("assignments"), list}})
                                         .toJson(QJsonDocument::Compact);
            // The copy for later is a convenience: a folder that cannot take it changes nothing now.
            if (FileReader::read(cache, kAssignmentsLimit).bytes != bytes)
                DurableFile::replaceFile(cache, bytes);
        }
        return found;
    }
    if (!cacheOnly)
        took(read, false);
    if (cache.isEmpty())
        return found;
    const FileReader::Result file = FileReader::read(cache, kAssignmentsLimit);
    // Bytes that are not JSON give an empty object, and so no assignments.
    const QJsonObject root = QJsonDocument::fromJson(file.bytes).object();
    // Another class's copy (the PC was set to another class since) is not this class's work.
    if (root.value(QStringLiteral("class")).toString() != m_state.ClassName)
        return found;
    for (const QJsonValue& value : root.value(QStringLiteral("assignments")).toArray())
        if (const std::optional<Assignment> a = assignmentOf(value.toObject());
            a && a->className == m_state.ClassName)
            found.push_back(*a);
    return found;
}

// The new uid is written into the caller's object, so saving it again after a failure names the
// same assignment. The class is always overwritten with the PC's.
bool HistoryStore::saveAssignment(Assignment& assignment)
{
    if (assignment.uid.isEmpty())
        assignment.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    assignment.className = m_state.ClassName;
    return took(m_backend->saveAssignment(assignment), true);
}

HistoryErasure HistoryStore::eraseUser(const QString& userName)
{
    return erase(owner(userName), false);
}

HistoryErasure HistoryStore::erasePupil(const QString& className, const QString& userName)
{
    return erase(RunOwner::of(className, userName), true);
}

HistoryErasure HistoryStore::erase(const RunOwner& erased, bool asTeacher)
{
    // The user's waiting runs go too: the first of them handed over, so that they are erased with the
    // others, and the rest settled in the journal once the history's are gone, so that they never
    // come back.
    deliver();
    HistoryErasure erasure = asTeacher ? m_backend->erasePupil(erased) : m_backend->eraseUser(erased);
    // Only Failed leaves the journal alone. After Pending the runs are gone from the history, so
    // the waiting ones must go as well.
    if (erasure.status != HistoryStatus::Failed) {
        const HistoryResult dropped = journal().remove([&erased, &erasure](const RunRecord& run) {
            const RunOwner of = RunOwner::of(run.className, run.user);
            const bool theirs = of.className == erased.className && of.userKey == erased.userKey;
            // Waiting runs count too: 40 erased from the history and 2 from the journal make 42.
            erasure.erasedRuns += theirs ? 1 : 0;
            return theirs;
        });
        if (!dropped.ok())
            static_cast<HistoryResult&>(erasure) = dropped;
    }
    took(erasure, erasure.ok());
    return erasure;
}
