#include "history/HistoryStore.h"

#include "app/AppState.h"
#include "settings/Cp932.h"
#include "history/StoredTime.h"
#include "settings/IniDocument.h"

#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

const QString HistoryStore::kFileName = QStringLiteral("kibarin-history.sqlite3");

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

// Each step brings the file from the version before it to its own; a file of any older version
// is brought up to date step by step, each step in its own transaction.
struct SchemaStep
{
    int version;
    QStringList statements;
};

const std::vector<SchemaStep>& schemaSteps()
{
    static const std::vector<SchemaStep> steps{
        {1,
         {QStringLiteral("CREATE TABLE runs ("
                         "id INTEGER PRIMARY KEY,"
                         "user_key BLOB NOT NULL,"     // the name folded as the settings file folds it
                         "user_name TEXT NOT NULL,"    // the name as it was signed in
                         "drill INTEGER NOT NULL,"     // 0 position, 1 word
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
    };
    return steps;
}

bool isDamage(const QSqlError& error)
{
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

RunRecord runFrom(const QSqlQuery& query)
{
    RunRecord run;
    run.id = query.value(0).toLongLong();
    run.user = query.value(1).toString();
    run.drill = static_cast<Drill>(query.value(2).toInt());
    run.course = query.value(3).toInt();
    run.timeMode = query.value(4).toInt();
    run.ending = query.value(5).toInt() == 1 ? RunEnding::Exit : RunEnding::Timed;
    run.startedAt = StoredTime::parse(query.value(6).toString());
    run.seconds = query.value(7).toInt();
    run.hits = query.value(8).toInt();
    run.misses = query.value(9).toInt();
    run.score = query.value(10).toInt();
    return run;
}

const QString kRunColumns = QStringLiteral(
    "id, user_name, drill, course, time_mode, ending, started_at, seconds, hits, misses, score");

} // namespace

HistoryStore::HistoryStore(const AppState& state)
    : m_state(state), m_connection(QStringLiteral("kibarin-history-%1").arg(reinterpret_cast<quintptr>(this)))
{}

HistoryStore::~HistoryStore()
{
    close();
}

QString HistoryStore::path() const
{
    return m_state.DataDir.isEmpty() ? QString() : m_state.DataDir + kFileName;
}

QByteArray HistoryStore::userKey(const QString& userName)
{
    const std::optional<QByteArray> encoded = Cp932::encode(userName);
    // A name the code page cannot hold is never registered; it keeps its own spelling.
    return encoded ? IniDocument::foldedName(*encoded) : QByteArray("\xFF") + userName.toUtf8();
}

void HistoryStore::note(const QString& problem)
{
    if (!m_problem.isEmpty())
        return;
    m_problem = problem;
    qWarning("practice history: %s", qUtf8Printable(problem));
}

void HistoryStore::close()
{
    if (!m_open && !QSqlDatabase::contains(m_connection))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_open = false;
    m_openPath.clear();
}

HistoryStore::OpenResult HistoryStore::open()
{
    const QString file = path();
    if (file.isEmpty())
        return OpenResult::NoFolder;
    if (m_open && m_openPath == file)
        return OpenResult::Open;
    close();
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(file);
        // Another copy of the program writing at the same moment is waited for briefly, no longer.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=500"));
        opened = db.open();
        if (!opened)
            note(QStringLiteral("履歴ファイル %1 を開けません（%2）").arg(file, db.lastError().text()));
    }
    if (!opened) {
        QSqlDatabase::removeDatabase(m_connection);
        return OpenResult::Failed;
    }
    m_open = true;
    m_openPath = file;
    if (prepareSchema())
        return OpenResult::Open;
    // A new file that is damaged at once is not set aside again and again.
    if (m_lastErrorDamaged && !m_settingAside && setAsideAndStartAgain())
        return OpenResult::Open;
    close();
    return OpenResult::Failed;
}

bool HistoryStore::prepareSchema()
{
    m_lastErrorDamaged = false;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    const auto failed = [&](const QSqlError& error) {
        m_lastErrorDamaged = isDamage(error);
        if (!m_lastErrorDamaged)
            note(QStringLiteral("履歴ファイル %1 を準備できません（%2）").arg(m_openPath, error.text()));
        return false;
    };
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next())
        return failed(query.lastError());
    const int32_t applicationId = query.value(0).toInt();
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failed(query.lastError());
    const int version = query.value(0).toInt();
    if (!query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !query.next())
        return failed(query.lastError());
    const bool empty = query.value(0).toInt() == 0;
    query.finish();

    if (applicationId != kApplicationId && !empty) {
        // Someone else's database where the history should be: kept, under another name.
        m_lastErrorDamaged = true;
        return false;
    }
    if (version > kSchemaVersion) {
        note(QStringLiteral("履歴ファイル %1 は新しい版のプログラムのものです。履歴は記録されません")
                 .arg(m_openPath));
        return false;
    }
    if (!query.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return failed(query.lastError());
    query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    query.exec(QStringLiteral("PRAGMA secure_delete=ON"));
    for (const SchemaStep& step : schemaSteps()) {
        if (step.version <= version)
            continue;
        if (!db.transaction())
            return failed(db.lastError());
        bool done = true;
        for (const QString& statement : step.statements)
            done = done && query.exec(statement);
        done = done && query.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) &&
               query.exec(QStringLiteral("PRAGMA user_version=%1").arg(step.version));
        if (!done) {
            const QSqlError error = query.lastError();
            db.rollback();
            return failed(error);
        }
        if (!db.commit())
            return failed(db.lastError());
    }
    return true;
}

bool HistoryStore::setAsideAndStartAgain()
{
    const QString file = m_openPath;
    close();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = file + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = file + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
    if (!QFile::rename(file, aside)) {
        note(QStringLiteral("壊れた履歴ファイル %1 を別名にできません。履歴は記録されません").arg(file));
        return false;
    }
    // The log and the shared-memory file belong to the file set aside, and go with it.
    for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(file + side))
            QFile::rename(file + side, aside + side);
    }
    m_setAside = aside;
    note(QStringLiteral("履歴ファイルとして読めないファイルを %1 として残し、新しい履歴を始めました")
             .arg(aside));
    m_settingAside = true;
    const bool opened = open() == OpenResult::Open;
    m_settingAside = false;
    return opened;
}

bool HistoryStore::insert(qint64 count, const std::function<const RunRecord&(qint64)>& runAt)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(
            QStringLiteral("INSERT INTO runs (user_key, user_name, drill, course, time_mode, ending, "
                           "started_at, seconds, hits, misses, score, key_counts) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        m_lastErrorDamaged = isDamage(query.lastError());
        return false;
    }
    // A batch is mostly one user's runs: the name is folded once for all of them.
    QString lastUser;
    QByteArray lastKey;
    QHash<QByteArray, qint64> added;
    for (qint64 i = 0; i < count; ++i) {
        const RunRecord* run = &runAt(i);
        if (i == 0 || run->user != lastUser) {
            lastUser = run->user;
            lastKey = userKey(lastUser);
        }
        ++added[lastKey];
        query.bindValue(0, lastKey);
        query.bindValue(1, run->user);
        query.bindValue(2, int(run->drill));
        query.bindValue(3, run->course);
        query.bindValue(4, run->timeMode);
        query.bindValue(5, static_cast<int>(run->ending));
        // A time that is not a time (a clock without a date) is kept as an empty text, with the run.
        query.bindValue(6,
                        run->startedAt.isValid() ? run->startedAt.toString(kDateFormat) : QStringLiteral(""));
        query.bindValue(7, run->seconds);
        query.bindValue(8, run->hits);
        query.bindValue(9, run->misses);
        query.bindValue(10, run->score);
        query.bindValue(11, KeyCounts::encode(run->keys));
        if (!query.exec()) {
            m_lastErrorDamaged = isDamage(query.lastError());
            if (!m_lastErrorDamaged)
                note(QStringLiteral("履歴を記録できません（%1）").arg(query.lastError().text()));
            return false;
        }
    }
    QSqlQuery counted(QSqlDatabase::database(m_connection, false));
    counted.prepare(QStringLiteral("INSERT INTO user_runs VALUES (?, ?) "
                                   "ON CONFLICT (user_key) DO UPDATE SET runs = runs + excluded.runs"));
    for (auto user = added.cbegin(); user != added.cend(); ++user) {
        counted.bindValue(0, user.key());
        counted.bindValue(1, user.value());
        if (!counted.exec()) {
            m_lastErrorDamaged = isDamage(counted.lastError());
            if (!m_lastErrorDamaged)
                note(QStringLiteral("履歴を記録できません（%1）").arg(counted.lastError().text()));
            return false;
        }
    }
    return true;
}

HistoryStatus HistoryStore::write(const std::function<bool()>& statements)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (open()) {
        case OpenResult::NoFolder:
            return HistoryStatus::NotKept;
        case OpenResult::Failed:
            return HistoryStatus::Failed;
        case OpenResult::Open:
            break;
        }
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        m_lastErrorDamaged = false;
        if (db.transaction()) {
            if (statements() && db.commit())
                return HistoryStatus::Written;
            m_lastErrorDamaged = m_lastErrorDamaged || isDamage(db.lastError());
            db.rollback();
        } else {
            m_lastErrorDamaged = isDamage(db.lastError());
        }
        if (!m_lastErrorDamaged) {
            note(QStringLiteral("履歴を記録できません（%1）").arg(db.lastError().text()));
            return HistoryStatus::Failed;
        }
        if (!setAsideAndStartAgain())
            return HistoryStatus::Failed;
    }
    return HistoryStatus::Failed;
}

HistoryStatus HistoryStore::record(const RunRecord& run)
{
    return write([&] { return insert(1, [&run](qint64) -> const RunRecord& { return run; }); });
}

HistoryStatus HistoryStore::recordAll(qint64 count, const std::function<void(qint64, RunRecord&)>& fill)
{
    RunRecord run;
    const HistoryStatus status = write([&] {
        return insert(count, [&](qint64 i) -> const RunRecord& {
            run = RunRecord{};
            fill(i, run);
            return run;
        });
    });
    // A large batch would leave its pages in the log, to be copied back during a later run's end.
    if (status == HistoryStatus::Written)
        QSqlQuery(QSqlDatabase::database(m_connection, false))
            .exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return status;
}

std::vector<RunRecord> HistoryStore::latestRuns(const QString& user, const CourseChoice& choice, int limit)
{
    std::vector<RunRecord> runs;
    if (open() != OpenResult::Open)
        return runs;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT ") + kRunColumns +
        QStringLiteral(" FROM runs WHERE user_key = ? AND drill = ? AND course = ? AND time_mode = ? "
                       "AND (time_mode = 2 OR ending = 0) ORDER BY id DESC LIMIT ?"));
    query.addBindValue(userKey(user));
    query.addBindValue(int(choice.drill));
    query.addBindValue(choice.course);
    query.addBindValue(choice.timeMode);
    query.addBindValue(limit);
    if (!query.exec()) {
        note(QStringLiteral("履歴を読めません（%1）").arg(query.lastError().text()));
        return runs;
    }
    while (query.next())
        runs.push_back(runFrom(query));
    std::reverse(runs.begin(), runs.end());
    return runs;
}

KeyWindow HistoryStore::latestKeys(const QString& user, int runs)
{
    KeyWindow window;
    if (open() != OpenResult::Open)
        return window;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT started_at, key_counts FROM runs WHERE user_key = ? ORDER BY id DESC LIMIT ?"));
    query.addBindValue(userKey(user));
    query.addBindValue(runs);
    if (!query.exec()) {
        note(QStringLiteral("履歴を読めません（%1）").arg(query.lastError().text()));
        return window;
    }
    while (query.next()) {
        const QDateTime at = StoredTime::parse(query.value(0).toString());
        if (window.runs == 0)
            window.last = at;
        window.first = at;
        KeyCounts::addTo(window.keys, query.value(1).toByteArray());
        ++window.runs;
    }
    return window;
}

qint64 HistoryStore::runCount(const QString& user)
{
    if (open() != OpenResult::Open)
        return 0;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT runs FROM user_runs WHERE user_key = ?"));
    query.addBindValue(userKey(user));
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

bool HistoryStore::forEachRun(const QString& user, const std::function<void(const RunRecord&)>& visit)
{
    if (open() != OpenResult::Open)
        return m_state.DataDir.isEmpty();
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + kRunColumns +
                  QStringLiteral(" FROM runs WHERE user_key = ? ORDER BY id"));
    query.addBindValue(userKey(user));
    if (!query.exec()) {
        note(QStringLiteral("履歴を読めません（%1）").arg(query.lastError().text()));
        return false;
    }
    while (query.next())
        visit(runFrom(query));
    return query.lastError().type() == QSqlError::NoError;
}

HistoryErasure HistoryStore::eraseUser(const QString& userName)
{
    HistoryErasure result;
    result.status = write([&] {
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        query.prepare(QStringLiteral("DELETE FROM runs WHERE user_key = ?"));
        query.addBindValue(userKey(userName));
        if (!query.exec()) {
            m_lastErrorDamaged = isDamage(query.lastError());
            return false;
        }
        result.erasedRuns = query.numRowsAffected();
        query.prepare(QStringLiteral("DELETE FROM user_runs WHERE user_key = ?"));
        query.addBindValue(userKey(userName));
        if (!query.exec()) {
            m_lastErrorDamaged = isDamage(query.lastError());
            return false;
        }
        return true;
    });
    if (result.status == HistoryStatus::Written) {
        // The erased rows are overwritten in the file; the log still holds their pages until it
        // is written back and emptied.
        QSqlQuery(QSqlDatabase::database(m_connection, false))
            .exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    return result;
}
