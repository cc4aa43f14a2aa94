#include "history/SqliteRunBackend.h"

#include "app/AppState.h"
#include "history/ClassSumsQueries.h"
#include "history/HistoryLock.h"
#include "history/RunQueries.h"
#include "history/SqliteSchema.h"
#include "history/StoredTime.h"
#include "settings/DurableFile.h"
#include "settings/FileDescriptor.h"
#include "settings/FileReader.h"
#include "settings/SharedFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

const QString SqliteRunBackend::kFileName = QStringLiteral("kibarin-history.sqlite3");
const QString SqliteRunBackend::kLogStampSuffix = QStringLiteral("-walfor");

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteNotADatabase = 26;
constexpr qint64 kLargeBatch = 1000;

// A null text would be bound as NULL; the columns hold empty texts instead.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// As kibarin.ini is judged: no write permission bit, or no write access, is read-only for the
// superuser too. A missing file is judged by its folder alone.
bool isReadOnly(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0)
        return false;
    return (info.st_mode & 0222) == 0 || ::access(native.constData(), W_OK) != 0;
}

int codeOf(const QSqlError& error)
{
    return error.nativeErrorCode().toInt() & 0xFF;
}

HistoryFault faultOf(const QSqlError& error)
{
    switch (codeOf(error)) {
    case kSqliteBusy:
    case kSqliteLocked:
        return HistoryFault::Busy;
    case kSqliteFull:
        return HistoryFault::DiskFull;
    case kSqliteReadOnly:
        return HistoryFault::ReadOnly;
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return HistoryFault::Damaged;
    default:
        return HistoryFault::Other;
    }
}

// The cause in words, with SQLite's own message for whoever looks further.
QString causeOf(const QSqlError& error)
{
    const QString own = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    switch (faultOf(error)) {
    case HistoryFault::Busy:
        return QStringLiteral("ほかのコピーが履歴を使用中です: ") + own;
    case HistoryFault::DiskFull:
        return QStringLiteral("ディスクがいっぱいです: ") + own;
    case HistoryFault::ReadOnly:
        return QStringLiteral("履歴ファイルに書き込めません: ") + own;
    default:
        return own;
    }
}

HistoryResult writeFailure(const QSqlError& error)
{
    return HistoryResult::failed(faultOf(error),
                                 QStringLiteral("履歴を記録できません（%1）").arg(causeOf(error)));
}

} // namespace

SqliteRunBackend::SqliteRunBackend(const AppState& state)
    : m_state(state), m_connection(QStringLiteral("kibarin-history-%1").arg(reinterpret_cast<quintptr>(this)))
{}

SqliteRunBackend::~SqliteRunBackend()
{
    close();
}

QString SqliteRunBackend::location() const
{
    return m_state.DataDir.isEmpty() ? QString() : m_state.DataDir + kFileName;
}

void SqliteRunBackend::close()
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

std::optional<SqliteRunBackend::FileId> SqliteRunBackend::idOf(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return FileId{quint64(info.st_dev), quint64(info.st_ino)};
}

HistoryResult SqliteRunBackend::open()
{
    return namingAFullDisk(openFile());
}

HistoryResult SqliteRunBackend::write(const std::function<HistoryResult()>& statements)
{
    return namingAFullDisk(writeOnce(statements));
}

// SQLite says only "disk I/O error" or "unable to open" when the disk has no room for the file's
// log or shared memory: the folder's free space tells.
HistoryResult SqliteRunBackend::namingAFullDisk(HistoryResult result) const
{
    if (result.ok() || result.fault != HistoryFault::Other || m_state.DataDir.isEmpty())
        return result;
    struct statvfs space
    {
    };
    if (::statvfs(QFile::encodeName(m_state.DataDir).constData(), &space) != 0 ||
        quint64(space.f_bavail) * space.f_frsize >= kFullDiskBytes)
        return result;
    result.fault = HistoryFault::DiskFull;
    result.problem += QStringLiteral("（ディスクがいっぱいです）");
    return result;
}

HistoryResult SqliteRunBackend::openFile()
{
    const QString file = location();
    if (file.isEmpty())
        return HistoryResult::notKept();
    // Judged at every use, as kibarin.ini is at every write.
    const bool readOnly = isReadOnly(file) || isReadOnly(QFileInfo(file).absolutePath());
    // Another copy may have set the file aside: the runs go into the file at the path, not into the
    // one set aside.
    const std::optional<FileId> atPath = idOf(file);
    if (m_open && m_openPath == file && readOnly == m_readOnly && atPath == m_openId)
        return HistoryResult::written();
    const bool hadFile = m_open && m_openPath == file;
    // A file moved or replaced under the connection gets the pages of its log before the connection
    // closes (SQLite itself leaves them in the log, which then lies beside another file).
    if (hadFile && atPath != m_openId)
        checkpoint(kBusyMs);
    close();
    // The history this copy had open is gone from the path: a person is moving or restoring it. The
    // runs wait in the journal for whatever file comes back, rather than start a new history there.
    if (hadFile && !atPath && !m_settingAside)
        m_vanished = true;
    if (m_vanished && !m_settingAside) {
        if (!atPath)
            return HistoryResult::failed(
                HistoryFault::Other,
                QStringLiteral("履歴ファイル %1 が見当たりません（移動されたか、戻されているところです）")
                    .arg(file));
        m_vanished = false;
    }
    m_readOnly = readOnly;
    // Checked, opened and stamped under the lock, so that no copy takes a log another is making.
    std::optional<HistoryLock> lock(std::in_place, m_state.DataDir);
    if (HistoryResult paired = pairedLog(file); !paired.ok())
        return paired;
    // The file the connection has open is the one at the path before and after opening; a path
    // replaced in between is opened again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::optional<FileId> before = idOf(file);
        QString failure;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            db.setDatabaseName(file);
            QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyMs);
            if (m_readOnly)
                options += QStringLiteral(";QSQLITE_OPEN_READONLY");
            db.setConnectOptions(options);
            if (!db.open())
                failure =
                    QStringLiteral("履歴ファイル %1 を開けません（%2）").arg(file, causeOf(db.lastError()));
        }
        if (!failure.isEmpty()) {
            QSqlDatabase::removeDatabase(m_connection);
            return HistoryResult::failed(m_readOnly ? HistoryFault::ReadOnly : HistoryFault::Other, failure);
        }
        const std::optional<FileId> after = idOf(file);
        if (after && (!before || before == after)) {
            // A new file in a class's shared folder is for every account of the group; its log and
            // shared-memory file take its permissions.
            if (!before && !m_readOnly)
                SharedFolder::shareNewPath(file);
            m_openId = *after;
            m_open = true;
            m_openPath = file;
            break;
        }
        close();
    }
    if (!m_open)
        return HistoryResult::failed(
            HistoryFault::Other, QStringLiteral("履歴ファイル %1 が開くたびに置き換えられます").arg(file));
    stampLog();
    lock.reset();
    HistoryResult prepared = prepareSchema(false);
    if (prepared.ok()) {
        // A new file has its log only now.
        const HistoryLock stamping(m_state.DataDir);
        stampLog();
        return prepared;
    }
    // A new file that is damaged at once is not set aside again and again.
    if (prepared.fault == HistoryFault::Damaged && !m_settingAside)
        return setAsideAndStartAgain();
    close();
    return prepared;
}

namespace {

// SQLite holds a shared lock on this byte of the shared-memory file for as long as a connection has
// the log open (the byte after the index header's eight locks).
constexpr off_t kLogInUseByte = 128;

// Whether a connection of another process has the file's log open.
bool logInUse(const QString& file)
{
    const FileDescriptor shm = FileDescriptor::open(QFile::encodeName(file + QStringLiteral("-shm")),
                                                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (!shm.valid())
        return false;
    struct flock probe
    {
    };
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = kLogInUseByte;
    probe.l_len = 1;
    return ::fcntl(shm.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// The file and its log by device and inode, the log by its birth time as well (where the file system
// keeps one): a log made after another was removed may be given the same inode.
QByteArray stampOf(quint64 device, quint64 inode, const QString& log)
{
    struct statx info
    {
    };
    if (::statx(AT_FDCWD, QFile::encodeName(log).constData(), 0, STATX_INO | STATX_BTIME, &info) != 0)
        return {};
    const qint64 born = (info.stx_mask & STATX_BTIME)
                            ? qint64(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec
                            : 0;
    return QByteArray::number(device) + ' ' + QByteArray::number(inode) + ' ' +
           QByteArray::number(info.stx_ino) + ' ' + QByteArray::number(born) + '\n';
}

} // namespace

// A log belongs to the file it was written for: the stamp beside them names both by device and
// inode, written under the lock by the copy that opens them. A log that the stamp gives to another
// file (the history was moved, restored from a backup or replaced) is never applied to this one:
// while a copy still has it open, that copy's own file gets its pages when it closes, and this one
// waits; once nobody has it open it is renamed aside, with a message.
HistoryResult SqliteRunBackend::pairedLog(const QString& file)
{
    const QString log = file + QStringLiteral("-wal");
    struct stat logInfo
    {
    };
    const std::optional<FileId> fileId = idOf(file);
    if (!fileId || ::stat(QFile::encodeName(log).constData(), &logInfo) != 0 || logInfo.st_size == 0)
        return HistoryResult::written();
    const FileReader::Result stamp = FileReader::read(file + kLogStampSuffix, 1024);
    // A history from before the stamp, or one whose stamp was lost, keeps its log: most likely its
    // own, after a crash.
    if (!stamp.ok() || stamp.bytes == stampOf(fileId->device, fileId->inode, log))
        return HistoryResult::written();
    if (logInUse(file))
        return HistoryResult::failed(
            HistoryFault::Busy,
            QStringLiteral(
                "履歴ファイル %1 は置き換えられました。前のファイルを使っているコピーが閉じるまで待ちます")
                .arg(file));
    if (m_readOnly)
        return HistoryResult::failed(
            HistoryFault::ReadOnly,
            QStringLiteral(
                "履歴ファイル %1 のそばに別のファイルのログがあり、読み取り専用のため別名にできません")
                .arg(file));
    const QString stampText = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString suffix = QStringLiteral(".foreign-") + stampText;
    for (int n = 2; QFile::exists(log + suffix); ++n)
        suffix = QStringLiteral(".foreign-") + stampText + u'-' + QString::number(n);
    // Said as a set-aside file is.
    if (!QFile::rename(log, log + suffix))
        return HistoryResult::failed(
            HistoryFault::Other,
            QStringLiteral("履歴ファイル %1 のそばにある別のファイルのログを別名にできません").arg(file));
    const QString shm = file + QStringLiteral("-shm");
    if (QFile::exists(shm))
        QFile::rename(shm, shm + suffix);
    m_foreignLog = log + suffix;
    m_setAside = m_foreignLog;
    return HistoryResult::written();
}

void SqliteRunBackend::stampLog()
{
    // The log is made by the first read; a new, empty file has none yet.
    QSqlQuery(QSqlDatabase::database(m_connection, false)).exec(QStringLiteral("PRAGMA user_version"));
    shareSideFiles();
    struct stat logInfo
    {
    };
    if (m_readOnly ||
        ::stat(QFile::encodeName(m_openPath + QStringLiteral("-wal")).constData(), &logInfo) != 0)
        return;
    const QByteArray stamp = stampOf(m_openId.device, m_openId.inode, m_openPath + QStringLiteral("-wal"));
    const QString stampPath = m_openPath + kLogStampSuffix;
    const FileReader::Result found = FileReader::read(stampPath, 1024);
    if (!found.ok() || found.bytes != stamp)
        DurableFile::replace(stampPath, stamp);
}

// SQLite gives the log and the shared-memory file the history's mode when it makes them, read-only
// when the history was: in a class's folder they are the group's and writable, whatever spell they
// were made in.
void SqliteRunBackend::shareSideFiles() const
{
    const QByteArray folder = QFile::encodeName(QFileInfo(m_openPath).absolutePath());
    if (!SharedFolder::isGroupFolder(folder))
        return;
    // By path: the connection holds locks on both files, which a descriptor's close would drop.
    for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")})
        SharedFolder::shareNewPath(m_openPath + side, S_IRUSR | S_IWUSR);
}

HistoryResult SqliteRunBackend::prepareSchema(bool toWrite)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery query(db);
    const auto failed = [&](const QSqlError& error) {
        const HistoryResult result = HistoryResult::failed(
            faultOf(error),
            QStringLiteral("履歴ファイル %1 を準備できません（%2）").arg(m_openPath, causeOf(error)));
        // Read before the rollback, whose own error would hide the cause.
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return result;
    };
    const auto givenUp = [&](HistoryResult result) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return result;
    };
    // A new, empty file is made in write-ahead-log mode from its first page: changing the mode later
    // needs the file to itself.
    if (!m_readOnly && QFileInfo(m_openPath).size() == 0)
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // The checks in one transaction, and the schema in the same one: another copy making the history
    // at the same moment is waited for, and its file is never taken for a foreign one half made. A
    // history that is up to date is only read, so that opening it need not wait for a copy writing.
    if (!query.exec(m_readOnly || !toWrite ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return failed(query.lastError());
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
        return givenUp(HistoryResult::failed(
            HistoryFault::Damaged,
            QStringLiteral("履歴ファイル %1 はこのプログラムの履歴ではありません").arg(m_openPath)));
    }
    if (version > kSchemaVersion) {
        return givenUp(HistoryResult::failed(
            HistoryFault::Newer,
            QStringLiteral("履歴ファイル %1 は新しい版のプログラムのものです。履歴は記録されません")
                .arg(m_openPath)));
    }
    if (version < kSchemaVersion && m_readOnly) {
        return givenUp(HistoryResult::failed(
            HistoryFault::ReadOnly,
            empty ? QStringLiteral("履歴ファイル %1 に書き込めません（読み取り専用です）").arg(m_openPath)
                  : QStringLiteral("履歴ファイル %1 は古い版のもので、読み取り専用のため更新できません")
                        .arg(m_openPath)));
    }
    if (version < kSchemaVersion && !toWrite) {
        givenUp(HistoryResult::written());
        return prepareSchema(true);
    }
    for (const SqliteSchema::Step& step : SqliteSchema::steps()) {
        if (step.version <= version)
            continue;
        for (const QString& statement : step.statements)
            if (!query.exec(statement))
                return failed(query.lastError());
    }
    if (version < kSchemaVersion &&
        (!query.exec(QStringLiteral("PRAGMA application_id=%1").arg(kApplicationId)) ||
         !query.exec(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion))))
        return failed(query.lastError());
    if (!query.exec(QStringLiteral("COMMIT")))
        return failed(query.lastError());

    if (!m_readOnly) {
        // Once the file is this program's history (a new file has it already): the mode stays with the
        // file. Changing it needs the file to itself; when another copy has it, the next opening tries
        // again, and meanwhile the history works as well, if less in parallel.
        query.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        query.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    // Erasing promises that nothing of the erased runs stays in the file: that the overwriting is
    // on is read back, not assumed.
    m_secureDelete =
        query.exec(QStringLiteral("PRAGMA secure_delete=ON")) && query.next() && query.value(0).toInt() == 1;
    query.finish();
    return HistoryResult::written();
}

HistoryResult SqliteRunBackend::setAsideAndStartAgain()
{
    const QString file = m_openPath;
    const FileId damaged = m_openId;
    close();
    {
        const HistoryLock lock(m_state.DataDir);
        if (!lock.held())
            return HistoryResult::failed(
                HistoryFault::Damaged,
                QStringLiteral(
                    "壊れた履歴ファイル %1 を別名にできません（%2 を使えません）。履歴は記録されません")
                    .arg(file, HistoryLock::kFileName));
        // Only the file found damaged: one that another copy has put there since is a new history.
        if (idOf(file) == damaged) {
            const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
            QString aside = file + QStringLiteral(".damaged-") + stamp;
            for (int n = 2; QFile::exists(aside); ++n)
                aside = file + QStringLiteral(".damaged-") + stamp + u'-' + QString::number(n);
            // The log and the shared-memory file belong to the file set aside and go first, so that a
            // copy opening the path meanwhile never finds the new file beside the old one's log.
            for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
                if (QFile::exists(file + side))
                    QFile::rename(file + side, aside + side);
            }
            if (!QFile::rename(file, aside)) {
                return HistoryResult::failed(
                    HistoryFault::Damaged,
                    QStringLiteral("壊れた履歴ファイル %1 を別名にできません。履歴は記録されません")
                        .arg(file));
            }
            m_setAside = aside;
        }
    }
    m_settingAside = true;
    HistoryResult opened = open();
    m_settingAside = false;
    return opened;
}

HistoryResult SqliteRunBackend::insert(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                                       qint64& added)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(QStringLiteral(
            "INSERT INTO runs (run_uid, class_name, user_key, user_name, drill, course, list_name, "
            "input_way, "
            "time_mode, ending, started_at, seconds, hits, misses, score, key_counts, kana, key_times) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (run_uid) DO "
            "NOTHING")))
        return writeFailure(query.lastError());
    // A batch is mostly one user's runs: the name is folded once for all of them.
    QString lastUser;
    QString lastClass;
    RunOwner owner;
    QHash<QPair<QString, QByteArray>, qint64> perOwner;
    for (qint64 i = 0; i < count; ++i) {
        const RunRecord* run = &runAt(i);
        if (i == 0 || run->user != lastUser || run->className != lastClass) {
            lastUser = run->user;
            lastClass = run->className;
            owner = RunOwner::of(lastClass, lastUser);
        }
        query.bindValue(0, run->uid.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(run->uid));
        query.bindValue(1, text(owner.className));
        query.bindValue(2, owner.userKey);
        query.bindValue(3, run->user);
        query.bindValue(4, int(run->drill));
        query.bindValue(5, run->course);
        query.bindValue(6, text(run->listName));
        query.bindValue(7, run->inputWay);
        query.bindValue(8, run->timeMode);
        query.bindValue(9, static_cast<int>(run->ending));
        // A time that is not a time (a clock without a date) is kept as an empty text, with the run.
        query.bindValue(10,
                        run->startedAt.isValid() ? run->startedAt.toString(kDateFormat) : QStringLiteral(""));
        query.bindValue(11, run->seconds);
        query.bindValue(12, run->hits);
        query.bindValue(13, run->misses);
        query.bindValue(14, run->score);
        query.bindValue(15, KeyCounts::encode(run->keys));
        query.bindValue(16, run->kana);
        query.bindValue(17, run->keysTimed ? QVariant(KeyTimes::encode(run->keys))
                                           : QVariant(QMetaType(QMetaType::QByteArray)));
        if (!query.exec())
            return writeFailure(query.lastError());
        if (query.numRowsAffected() > 0) {
            ++perOwner[{owner.className, owner.userKey}];
            ++added;
            if (!run->level.isEmpty() && !run->uid.isEmpty()) {
                const HistoryResult kept = insertLevelPass(owner, *run);
                if (!kept.ok())
                    return kept;
            }
        }
    }
    QSqlQuery counted(QSqlDatabase::database(m_connection, false));
    counted.prepare(
        QStringLiteral("INSERT INTO user_runs VALUES (?, ?, ?) "
                       "ON CONFLICT (class_name, user_key) DO UPDATE SET runs = runs + excluded.runs"));
    for (auto user = perOwner.cbegin(); user != perOwner.cend(); ++user) {
        counted.bindValue(0, text(user.key().first));
        counted.bindValue(1, user.key().second);
        counted.bindValue(2, user.value());
        if (!counted.exec())
            return writeFailure(counted.lastError());
    }
    return HistoryResult::written();
}

HistoryResult SqliteRunBackend::insertLevelPass(const RunOwner& owner, const RunRecord& run)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("INSERT INTO level_passes VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"));
    query.addBindValue(text(owner.className));
    query.addBindValue(owner.userKey);
    query.addBindValue(levelFamilyOf(run.drill, run.inputWay));
    query.addBindValue(run.level);
    query.addBindValue(run.uid);
    if (!query.exec())
        return writeFailure(query.lastError());
    return HistoryResult::written();
}

HistoryResult SqliteRunBackend::assignments(const QString& className, std::vector<Assignment>& found)
{
    found.clear();
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::readAssignments(query, className, found));
}

HistoryResult SqliteRunBackend::saveAssignment(const Assignment& assignment)
{
    return write([&] {
        QSqlQuery query(QSqlDatabase::database(m_connection, false));
        query.prepare(RunQueries::kSaveAssignment);
        RunQueries::bindAssignment(query, assignment);
        if (!query.exec())
            return writeFailure(query.lastError());
        return HistoryResult::written();
    });
}

HistoryResult SqliteRunBackend::levelPasses(const RunOwner& owner, std::vector<LevelPass>& passes)
{
    passes.clear();
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::readLevelPasses(query, owner, passes));
}

HistoryResult SqliteRunBackend::classLevelPasses(const QString& className, const QDate& to,
                                                 std::vector<LevelPass>& passes)
{
    passes.clear();
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::readClassLevelPasses(query, className, to, passes));
}

HistoryResult SqliteRunBackend::writeOnce(const std::function<HistoryResult()>& statements)
{
    HistoryResult result;
    for (int attempt = 0; attempt < 2; ++attempt) {
        result = open();
        if (!result.ok())
            return result;
        if (m_readOnly)
            return HistoryResult::failed(
                HistoryFault::ReadOnly,
                isReadOnly(m_openPath)
                    ? QStringLiteral("履歴を記録できません（履歴ファイル %1 は読み取り専用です）")
                          .arg(m_openPath)
                    : QStringLiteral("履歴を記録できません（フォルダー %1 は読み取り専用です）")
                          .arg(QFileInfo(m_openPath).absolutePath()));
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery transaction(db);
        // The write lock at once: a transaction that read first could find its snapshot gone when it
        // comes to write, without waiting.
        if (transaction.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            result = statements();
            if (result.ok() && !transaction.exec(QStringLiteral("COMMIT")))
                result = writeFailure(transaction.lastError());
            if (result.ok())
                return result;
            // The cause is read before the rollback (after a full disk SQLite has rolled back already,
            // and the rollback's own error would say only that).
            transaction.exec(QStringLiteral("ROLLBACK"));
        } else {
            result = writeFailure(transaction.lastError());
        }
        if (result.fault != HistoryFault::Damaged)
            return result;
        result = setAsideAndStartAgain();
        if (!result.ok())
            return result;
    }
    return result;
}

HistoryResult SqliteRunBackend::store(qint64 count, const std::function<const RunRecord&(qint64)>& runAt,
                                      qint64& added)
{
    const HistoryResult result = write([&] {
        added = 0;
        return insert(count, runAt, added);
    });
    // A large batch would leave its pages in the log, to be copied back during a later run's end.
    if (result.ok() && count >= kLargeBatch)
        checkpoint(kBusyMs);
    return result;
}

bool SqliteRunBackend::checkpoint(int waitMs)
{
    if (!m_open || m_readOnly)
        return false;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(waitMs));
    // TRUNCATE waits for readers of older states; its first column says whether they kept it from
    // finishing.
    const bool done = query.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")) && query.next() &&
                      query.value(0).toInt() == 0;
    query.finish();
    query.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(kBusyMs));
    return done;
}

HistoryResult SqliteRunBackend::readFailure(const QSqlError& error) const
{
    return HistoryResult::failed(faultOf(error),
                                 QStringLiteral("履歴を読めません（%1）").arg(causeOf(error)));
}

HistoryResult SqliteRunBackend::readAnswer(const QSqlError& error) const
{
    return error.type() == QSqlError::NoError ? HistoryResult::written() : readFailure(error);
}

HistoryResult SqliteRunBackend::latestRuns(const RunOwner& owner, const CourseChoice& choice, int limit,
                                           std::vector<RunRecord>& runs)
{
    runs.clear();
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::readLatestRuns(query, owner, choice, limit, runs));
}

HistoryResult SqliteRunBackend::latestKeys(const RunOwner& owner, int runs, KeyWindow& window)
{
    window = KeyWindow{};
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::readLatestKeys(query, owner, runs, window));
}

HistoryResult SqliteRunBackend::forEachLatestRunKeys(const RunOwner& owner, int runs, const RunVisitor& visit)
{
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::visitLatestRunKeys(query, owner, runs, visit));
}

HistoryResult SqliteRunBackend::runCount(const RunOwner& owner, qint64& count)
{
    count = 0;
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    query.prepare(QStringLiteral("SELECT runs FROM user_runs WHERE class_name = ? AND user_key = ?"));
    query.addBindValue(text(owner.className));
    query.addBindValue(owner.userKey);
    if (!query.exec())
        return readFailure(query.lastError());
    if (query.next())
        count = query.value(0).toLongLong();
    return HistoryResult::written();
}

HistoryResult SqliteRunBackend::forEachRun(const RunOwner& owner, const RunVisitor& visit)
{
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    return readAnswer(RunQueries::visitUserRuns(query, owner, visit));
}

HistoryResult SqliteRunBackend::forEachRunFigures(const RunOwner& owner, std::optional<Drill> drill,
                                                  const RunVisitor& visit)
{
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // Each column read is a value the driver makes for every row: the texts the CSV does not show
    // are left in the file. One drill's runs are found through runs_by_course and sorted, which the
    // planner would not choose by itself: it would rather read all the user's runs in order.
    const QString select =
        QStringLiteral("SELECT ") + RunQueries::kFigureColumns + QStringLiteral(" FROM runs ") +
        (drill ? QStringLiteral("INDEXED BY runs_by_course ") : QString()) +
        QStringLiteral("WHERE class_name = ? AND user_key = ? ") +
        (drill ? QStringLiteral("AND drill = ? ") : QString()) + QStringLiteral("ORDER BY id");
    return readAnswer(RunQueries::visitRunFigures(query, select, owner, drill, visit));
}

HistoryResult SqliteRunBackend::forEachClassRun(const QString& className, const QDate& from, const QDate& to,
                                                const RunVisitor& visit)
{
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    // A class's runs are read through runs_by_class, in its order (its last column is the id).
    return readAnswer(RunQueries::visitClassRuns(query, className, from, to, visit));
}

HistoryResult SqliteRunBackend::classSums(const QString& className, const QDate& from, const QDate& to,
                                          int latestScores, int keyRuns, ClassSums& sums)
{
    sums = ClassSums{};
    HistoryResult opened = open();
    if (!opened.ok())
        return opened;
    // One reading transaction, so that the sums and the runs read beside them are of the same runs.
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery transaction(db);
    if (!transaction.exec(QStringLiteral("BEGIN")))
        return readFailure(transaction.lastError());
    const QSqlError error =
        ClassSumsQueries::read(db, true, className, from, to, latestScores, keyRuns, sums);
    transaction.exec(QStringLiteral("COMMIT"));
    if (error.type() == QSqlError::NoError)
        return HistoryResult::written();
    sums = ClassSums{};
    return readFailure(error);
}

HistoryErasure SqliteRunBackend::eraseUser(const RunOwner& owner)
{
    HistoryErasure erasure;
    HistoryResult opened = open();
    if (!opened.ok()) {
        static_cast<HistoryResult&>(erasure) = opened;
        return erasure;
    }
    if (!m_secureDelete) {
        erasure.fault = HistoryFault::Other;
        erasure.status = HistoryStatus::Failed;
        erasure.problem =
            QStringLiteral("履歴ファイル %1 では消した記録の跡を上書きできないため、消去しません")
                .arg(m_openPath);
        return erasure;
    }
    // In steps of their own, so that copies recording meanwhile wait for one step at most; the count
    // goes down with each step, so a step that is cut short leaves a history that adds up.
    int busyTries = 0;
    for (;;) {
        qint64 erased = 0;
        const HistoryResult step = write([&] {
            QSqlQuery query(QSqlDatabase::database(m_connection, false));
            query.prepare(
                QStringLiteral("DELETE FROM runs WHERE id IN (SELECT id FROM runs WHERE class_name = ? "
                               "AND user_key = ? LIMIT ?)"));
            query.addBindValue(text(owner.className));
            query.addBindValue(owner.userKey);
            query.addBindValue(kEraseStep);
            if (!query.exec())
                return writeFailure(query.lastError());
            erased = query.numRowsAffected();
            query.prepare(erased < kEraseStep
                              ? QStringLiteral("DELETE FROM user_runs WHERE class_name = ? AND user_key = ?")
                              : QStringLiteral("UPDATE user_runs SET runs = max(0, runs - ?) "
                                               "WHERE class_name = ? AND user_key = ?"));
            if (erased >= kEraseStep)
                query.addBindValue(erased);
            query.addBindValue(text(owner.className));
            query.addBindValue(owner.userKey);
            if (!query.exec())
                return writeFailure(query.lastError());
            // The levels go with the last step: they name runs that are gone.
            if (erased < kEraseStep) {
                query.prepare(
                    QStringLiteral("DELETE FROM level_passes WHERE class_name = ? AND user_key = ?"));
                query.addBindValue(text(owner.className));
                query.addBindValue(owner.userKey);
                if (!query.exec())
                    return writeFailure(query.lastError());
            }
            return HistoryResult::written();
        });
        // The user waits for the erase with the dialog open: a step may wait for copies that keep
        // the history busy, longer than a run's end would.
        if (step.fault == HistoryFault::Busy && ++busyTries < kEraseBusyTries)
            continue;
        if (!step.ok()) {
            static_cast<HistoryResult&>(erasure) = step;
            // The write's own words are a run's; an erase says what it could not do.
            const QString recording = QStringLiteral("履歴を記録できません");
            if (erasure.problem.startsWith(recording))
                erasure.problem.replace(0, recording.size(), QStringLiteral("履歴を消去できません"));
            if (step.fault == HistoryFault::Busy)
                erasure.problem +=
                    QStringLiteral("。ほかのコピーが履歴を使い終えてから、もう一度消去してください");
            return erasure;
        }
        busyTries = 0;
        erasure.erasedRuns += erased;
        if (erased < kEraseStep)
            break;
    }
    // The erased rows are overwritten in the new pages; until the log is written back and emptied,
    // the file and its log still hold the old ones. A copy reading an older state keeps them there.
    if (checkpoint(kEraseCheckpointMs)) {
        erasure.status = HistoryStatus::Written;
    } else {
        erasure.status = HistoryStatus::Pending;
        erasure.fault = HistoryFault::Busy;
        erasure.problem =
            QStringLiteral("消去した記録は、ほかのコピーが履歴を使い終えるまで履歴ファイル %1 に残ります")
                .arg(m_openPath);
    }
    return erasure;
}
