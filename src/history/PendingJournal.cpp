#include "history/PendingJournal.h"

#include "history/HistoryLock.h"
#include "settings/DurableFile.h"
#include "settings/FileDescriptor.h"
#include "settings/SharedFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString PendingJournal::kFileName = QStringLiteral("kibarin-history.pending");

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
constexpr int kSumLength = 16;
// Far more than a journal ever holds (a run is about 400 bytes); a larger file is not read at once.
constexpr qint64 kMostBytes = 64 * 1024 * 1024;

QByteArray sumOf(const QByteArray& json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().left(kSumLength);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

HistoryResult journalFailure(int error, const QString& what, const QString& path)
{
    const HistoryFault fault = error == ENOSPC || error == EDQUOT                    ? HistoryFault::DiskFull
                               : error == EROFS || error == EACCES || error == EPERM ? HistoryFault::ReadOnly
                                                                                     : HistoryFault::Other;
    return HistoryResult::failed(fault, QStringLiteral("%1 %2（%3）").arg(what, path, systemText(error)));
}

} // namespace

QByteArray PendingJournal::lineOf(const RunRecord& run, const QString& why)
{
    QJsonObject object{
        {QStringLiteral("uid"), run.uid},
        {QStringLiteral("class"), run.className},
        {QStringLiteral("user"), run.user},
        {QStringLiteral("drill"), int(run.drill)},
        {QStringLiteral("course"), run.course},
        {QStringLiteral("list"), run.listName},
        {QStringLiteral("input"), run.inputWay},
        {QStringLiteral("mode"), run.timeMode},
        {QStringLiteral("ending"), int(run.ending)},
        {QStringLiteral("started"),
         run.startedAt.isValid() ? run.startedAt.toString(kTimeFormat) : QString()},
        {QStringLiteral("seconds"), run.seconds},
        {QStringLiteral("hits"), run.hits},
        {QStringLiteral("misses"), run.misses},
        {QStringLiteral("score"), run.score},
        {QStringLiteral("keys"), QString::fromLatin1(KeyCounts::encode(run.keys).toBase64())},
        {QStringLiteral("why"), why},
    };
    // Absent for a run without times, as a journal line written before they were kept.
    if (run.keysTimed)
        object.insert(QStringLiteral("times"), QString::fromLatin1(KeyTimes::encode(run.keys).toBase64()));
    // Compact JSON holds no line break: one run, one line.
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return sumOf(json) + ' ' + json + '\n';
}

bool PendingJournal::runOf(const QByteArray& line, RunRecord& run, QString& why)
{
    if (line.size() < kSumLength + 2 || line.at(kSumLength) != ' ')
        return false;
    const QByteArray json = line.mid(kSumLength + 1);
    if (line.left(kSumLength) != sumOf(json))
        return false;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    run = RunRecord{};
    run.uid = object.value(QStringLiteral("uid")).toString();
    run.className = object.value(QStringLiteral("class")).toString();
    run.user = object.value(QStringLiteral("user")).toString();
    run.drill = static_cast<Drill>(object.value(QStringLiteral("drill")).toInt());
    run.course = object.value(QStringLiteral("course")).toInt();
    run.listName = object.value(QStringLiteral("list")).toString();
    run.inputWay = object.value(QStringLiteral("input")).toInt();
    run.timeMode = object.value(QStringLiteral("mode")).toInt();
    run.ending = object.value(QStringLiteral("ending")).toInt() == 1 ? RunEnding::Exit : RunEnding::Timed;
    run.startedAt = QDateTime::fromString(object.value(QStringLiteral("started")).toString(), kTimeFormat);
    run.seconds = object.value(QStringLiteral("seconds")).toInt();
    run.hits = object.value(QStringLiteral("hits")).toInt();
    run.misses = object.value(QStringLiteral("misses")).toInt();
    run.score = object.value(QStringLiteral("score")).toInt();
    KeyCounts::addTo(run.keys,
                     QByteArray::fromBase64(object.value(QStringLiteral("keys")).toString().toLatin1()));
    const QJsonValue times = object.value(QStringLiteral("times"));
    run.keysTimed = times.isString();
    KeyTimes::addTo(run.keys, QByteArray::fromBase64(times.toString().toLatin1()));
    why = object.value(QStringLiteral("why")).toString();
    return !run.uid.isEmpty();
}

bool PendingJournal::isEmpty() const
{
    struct stat info
    {
    };
    return m_folder.isEmpty() || ::stat(QFile::encodeName(path()).constData(), &info) != 0 ||
           info.st_size == 0;
}

HistoryResult PendingJournal::append(const RunRecord& run, const QString& why)
{
    const QString file = path();
    if (file.isEmpty())
        return HistoryResult::notKept();
    const HistoryLock lock(m_folder);
    if (!lock.held())
        return HistoryResult::failed(HistoryFault::Other,
                                     QStringLiteral("記録待ちの練習を %1 に残せません（%2 を使えません）")
                                         .arg(file, HistoryLock::kFileName));
    const QByteArray native = QFile::encodeName(file);
    const bool existed = ::access(native.constData(), F_OK) == 0;
    // A new file is not made in a folder without write permission, for the superuser neither, as
    // kibarin.ini is not; a journal already there takes its lines.
    struct stat folderInfo
    {
    };
    const QByteArray folder = QFile::encodeName(m_folder);
    if (!existed && ::stat(folder.constData(), &folderInfo) == 0 &&
        ((folderInfo.st_mode & 0222) == 0 || ::access(folder.constData(), W_OK) != 0))
        return HistoryResult::failed(
            HistoryFault::ReadOnly,
            QStringLiteral("記録待ちの練習を残せません（フォルダー %1 は読み取り専用です）").arg(m_folder));
    const FileDescriptor fd =
        FileDescriptor::open(native, O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (!fd.valid())
        return journalFailure(errno, QStringLiteral("記録待ちの練習を残せません"), file);
    if (!existed)
        SharedFolder::shareNew(fd.get(), folder);
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return HistoryResult::failed(
            HistoryFault::Other,
            QStringLiteral("記録待ちの練習を残せません（%1 は普通のファイルではありません）").arg(file));
    // A line a crash cut short was never acknowledged: it goes, so that this run starts a line.
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, info.st_size - 1) == 1 && last != '\n') {
            QFile torn(file);
            QByteArray bytes;
            if (torn.open(QIODevice::ReadOnly))
                bytes = torn.read(kMostBytes);
            info.st_size = bytes.lastIndexOf('\n') + 1;
            if (::ftruncate(fd.get(), info.st_size) != 0)
                return journalFailure(errno, QStringLiteral("記録待ちの練習を残せません"), file);
        }
    }
    const QByteArray line = lineOf(run, why);
    if (!fd.writeFully(line.constData(), line.size()) || ::fdatasync(fd.get()) != 0) {
        const int error = errno;
        // A failed append is taken back, so the file never ends in part of a line.
        if (::ftruncate(fd.get(), info.st_size) == 0)
            ::fdatasync(fd.get());
        return journalFailure(error, QStringLiteral("記録待ちの練習を残せません"), file);
    }
    // A new file is in its folder only once the folder is on disk.
    if (!existed) {
        const FileDescriptor folderFd = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd.valid())
            ::fsync(folderFd.get());
    }
    return HistoryResult::written();
}

HistoryResult PendingJournal::readLocked(Waiting& waiting, QByteArray* bytes) const
{
    waiting = Waiting{};
    QFile file(path());
    if (!file.exists())
        return HistoryResult::written();
    if (!file.open(QIODevice::ReadOnly))
        return HistoryResult::failed(
            HistoryFault::Other,
            QStringLiteral("記録待ちの練習 %1 を読めません（%2）").arg(path(), file.errorString()));
    const QByteArray all = file.read(kMostBytes);
    if (bytes)
        *bytes = all;
    qsizetype at = 0;
    while (at < all.size()) {
        const qsizetype end = all.indexOf('\n', at);
        if (end < 0)
            break; // cut short by a crash
        RunRecord run;
        QString why;
        if (runOf(all.mid(at, end - at), run, why)) {
            waiting.runs.push_back(run);
            if (!why.isEmpty())
                waiting.why = why;
        }
        at = end + 1;
    }
    return HistoryResult::written();
}

HistoryResult PendingJournal::read(Waiting& waiting) const
{
    if (isEmpty()) {
        waiting = Waiting{};
        return HistoryResult::written();
    }
    const HistoryLock lock(m_folder);
    return readLocked(waiting, nullptr);
}

HistoryResult PendingJournal::remove(const std::function<bool(const RunRecord&)>& drop)
{
    if (isEmpty())
        return HistoryResult::written();
    const HistoryLock lock(m_folder);
    Waiting waiting;
    QByteArray bytes;
    HistoryResult result = readLocked(waiting, &bytes);
    if (!result.ok())
        return result;
    QByteArray kept;
    bool dropped = false;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', at);
        if (end < 0)
            break;
        const QByteArray line = bytes.mid(at, end + 1 - at);
        RunRecord run;
        QString why;
        if (runOf(line.chopped(1), run, why) && !drop(run))
            kept += line;
        else
            dropped = true;
        at = end + 1;
    }
    if (!dropped && at == bytes.size())
        return result;
    // Replaced whole: after a crash the file holds the runs before or after the change, never a mix.
    if (kept.isEmpty() ? !QFile::remove(path()) && QFile::exists(path())
                       : !DurableFile::replace(path(), kept))
        return HistoryResult::failed(HistoryFault::Other,
                                     QStringLiteral("記録待ちの練習 %1 を書き換えられません").arg(path()));
    return result;
}
