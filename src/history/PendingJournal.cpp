/*
 * Keeps runs as lines of text in a file until a caller calls them settled, and copies lines it
 * cannot read into a second file. append adds a line, next reads a batch from a cursor, and settle
 * marks that batch's lines in place, so no line moves and the offsets in a cursor or batch hold
 * until the file is replaced. next and settle each take the lock for themselves and need not hold
 * it in between, so both check that the file still has what was read. Once every line is marked,
 * an empty file takes the old one's place.
 */
#include "history/PendingJournal.h"

#include "history/HistoryLock.h"
#include "history/RunLimits.h"
#include "settings/FileDescriptor.h"
#include "settings/SharedFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QString PendingJournal::kFileName = QStringLiteral("kibarin-history.pending");
const QString PendingJournal::kDamagedFileName = QStringLiteral("kibarin-history.pending.damaged");

namespace {

// lineOf writes times in this form and stateOf parses them with it, so both must use the same one.
// It holds whole seconds and no time zone.
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
// A line is 16 hex digits of checksum, a separator at byte 16, then JSON from byte 17 up to the
// line break. With another length, lines already on disk would fail as damaged.
constexpr int kSumLength = 16;
// Replaces the separator's single byte, so settling changes neither the line's length nor the
// checksum and JSON around it.
constexpr char kSettled = '!';

// Covers the JSON alone, so the mark put over the separator later does not break the sum. Keeps
// the first 16 of the 64 hex digits SHA-256 gives.
QByteArray sumOf(const QByteArray& json)
{
    return QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex().left(kSumLength);
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// error must be the errno of the call that failed, taken before another call can change it. A
// spent quota (EDQUOT) counts as a full disk, and only a full disk puts its own words before the
// system's.
HistoryResult journalFailure(int error, const QString& what, const QString& path)
{
    const HistoryFault fault = error == ENOSPC || error == EDQUOT                    ? HistoryFault::DiskFull
                               : error == EROFS || error == EACCES || error == EPERM ? HistoryFault::ReadOnly
                                                                                     : HistoryFault::Other;
    const QString cause = fault == HistoryFault::DiskFull
                              ? QStringLiteral("ディスクがいっぱいです: ") + systemText(error)
                              : systemText(error);
    // One arg() call fills all three places in a single pass, so a "%2" inside a path is not taken
    // for a place to fill.
    return HistoryResult::failed(fault, QStringLiteral("%1 %2（%3）").arg(what, path, cause));
}

HistoryResult lockFailure(const QString& file)
{
    return HistoryResult::failed(HistoryFault::Other,
                                 QStringLiteral("記録待ちの練習 %1 を扱えません（%2 を使えません）")
                                     .arg(file, HistoryLock::kFileName));
}

// Room beyond the end, the size unchanged: appends take it when the disk has no other.
void reserveRoom(int fd)
{
#ifdef FALLOC_FL_KEEP_SIZE
    struct stat info
    {
    };
    // The result of fallocate is not looked at: on a file system that cannot reserve, the journal
    // works without the spare room. Starting at st_size puts the room after the present end.
    if (::fstat(fd, &info) == 0)
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, info.st_size, PendingJournal::kReservedBytes);
#else
    (void)fd;
#endif
}

// Fills all of data or fails: meeting the end of the file early is a failure too. pread leaves the
// descriptor's own position alone and may return less than asked, hence the loop.
bool readAt(int fd, char* data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size_t(size), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= got;
        at += got;
    }
    return true;
}

// Goes on after a partial write, so a false result can leave some of the bytes written. The offset
// counts only on a descriptor opened without O_APPEND; with it, Linux writes at the end whatever
// the offset.
bool writeAt(int fd, const char* data, qint64 size, qint64 at)
{
    while (size > 0) {
        const ssize_t put = ::pwrite(fd, data, size_t(size), at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        data += put;
        size -= put;
        at += put;
    }
    return true;
}

// A settled line has '!' where its checksum's space was, or is all '!' (a line too short for one).
bool isSettled(const QByteArray& line)
{
    // An empty line counts as settled, so a stray line break is passed over and not kept aside as
    // damage.
    return line.isEmpty() || (line.size() > kSumLength && line.at(kSumLength) == kSettled) ||
           line.count(kSettled) == line.size();
}

// The lines of the file, or those not settled; a last line cut short counts too.
qint64 countLines(int fd, bool waitingOnly)
{
    // The column and both flags live outside the chunk loop, so a line that crosses from one chunk
    // into the next is still judged whole.
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    qint64 count = 0;
    qint64 column = 0;
    bool allMarks = true;
    bool markAtSpace = false;
    for (qint64 at = 0;;) {
        const ssize_t got = ::pread(fd, chunk.data(), size_t(chunk.size()), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            const char c = chunk.constData()[i];
            if (c == '\n') {
                // The same test as isSettled, made byte by byte: "!!!" has only marks, and a
                // longer line needs '!' at column 16. Empty lines are not counted in either mode.
                if (column > 0 && !(waitingOnly && (allMarks || markAtSpace)))
                    ++count;
                column = 0;
                allMarks = true;
                markAtSpace = false;
                continue;
            }
            if (c != kSettled)
                allMarks = false;
            if (column == kSumLength && c == kSettled)
                markAtSpace = true;
            ++column;
        }
        at += got;
    }
    // A last line without its break counts even when marked, which also keeps recycleIfSettled
    // from replacing the file while such a tail is there.
    if (column > 0)
        ++count;
    return count;
}

qint64 countLines(const QString& path, bool waitingOnly)
{
    // O_NONBLOCK keeps the open from hanging if a pipe lies at the path; the S_ISREG test below
    // then turns it down.
    const FileDescriptor fd =
        FileDescriptor::open(QFile::encodeName(path), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return countLines(fd.get(), waitingOnly);
}

// A whole number within the range of int, or nothing.
bool intOf(const QJsonObject& object, const char* name, int& value, bool needed = true)
{
    // A missing field passes when not needed and leaves value as the caller set it. A JSON null is
    // not a missing field: it fails as a wrong type.
    const QJsonValue field = object.value(QLatin1String(name));
    if (field.isUndefined())
        return !needed;
    if (!field.isDouble())
        return false;
    const double number = field.toDouble();
    // The range is tested before the cast because converting a double outside int's range is
    // undefined. 1.5 fails since its floor is 1, while 2.0 passes as 2.
    if (!(number >= double(INT32_MIN) && number <= double(INT32_MAX)) || std::floor(number) != number)
        return false;
    value = int(number);
    return true;
}

// Follows intOf's rule for missing fields. An empty string is a value and passes, as lineOf writes
// one for a start time that is not valid.
bool textOf(const QJsonObject& object, const char* name, QString& value, bool needed = true)
{
    const QJsonValue field = object.value(QLatin1String(name));
    if (field.isUndefined())
        return !needed;
    if (!field.isString())
        return false;
    value = field.toString();
    return true;
}

} // namespace

// The result ends in its line break, and the checksum leaves that break and the space out. stateOf
// reads the same field names back, so a change here needs its match there.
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
        {QStringLiteral("kana"), run.kana},
        {QStringLiteral("level"), run.level},
        {QStringLiteral("why"), why},
    };
    // Absent for a run without times, as a journal line written before they were kept.
    if (run.keysTimed)
        object.insert(QStringLiteral("times"), QString::fromLatin1(KeyTimes::encode(run.keys).toBase64()));
    // Compact JSON holds no line break: one run, one line.
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return sumOf(json) + ' ' + json + '\n';
}

// Fills run only for LineState::Run; after another answer its contents may be partial. why has two
// uses: for a good run it is the reason stored with the line, otherwise what is wrong with the
// line. Damaged means that the text itself fails, OutOfRange that its checksum holds but its
// fields do not make a valid run.
PendingJournal::LineState PendingJournal::stateOf(const QByteArray& line, RunRecord& run, QString& why)
{
    why.clear();
    if (isSettled(line))
        return LineState::Settled;
    // The least a line can be is 18 bytes: 16 of checksum, the space and one of JSON.
    if (line.size() < kSumLength + 2 || line.at(kSumLength) != ' ') {
        why = QStringLiteral("行が途中で切れているか、形が正しくありません");
        return LineState::Damaged;
    }
    const QByteArray json = line.mid(kSumLength + 1);
    if (line.left(kSumLength) != sumOf(json)) {
        why = QStringLiteral("チェックサムが合いません");
        return LineState::Damaged;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        why = QStringLiteral("JSON のオブジェクトとして読めません");
        return LineState::Damaged;
    }
    // Fields this version does not know (a later version's) are left alone.
    const QJsonObject object = document.object();
    // Starts from a fresh record, because the addTo calls below add to the keys already in it.
    run = RunRecord{};
    int drill = 0;
    int ending = 0;
    QString started;
    QString keys;
    // Fields passed with false may be missing and then keep the fresh record's values. Numbers for
    // drill and ending go through plain ints first, so they are known to be whole and in range
    // before the casts.
    const bool read = textOf(object, "uid", run.uid) && textOf(object, "class", run.className, false) &&
                      textOf(object, "user", run.user) && intOf(object, "drill", drill) &&
                      intOf(object, "course", run.course) && textOf(object, "list", run.listName, false) &&
                      intOf(object, "input", run.inputWay, false) && intOf(object, "mode", run.timeMode) &&
                      intOf(object, "ending", ending) && textOf(object, "started", started) &&
                      intOf(object, "seconds", run.seconds) && intOf(object, "hits", run.hits) &&
                      intOf(object, "misses", run.misses) && intOf(object, "score", run.score) &&
                      textOf(object, "keys", keys) && textOf(object, "why", why, false) &&
                      intOf(object, "kana", run.kana, false) && textOf(object, "level", run.level, false);
    if (!read) {
        why = QStringLiteral("項目が欠けているか、数が整数の範囲にありません");
        return LineState::OutOfRange;
    }
    run.drill = static_cast<Drill>(drill);
    run.ending = static_cast<RunEnding>(ending);
    run.startedAt = QDateTime::fromString(started, kTimeFormat);
    const auto decoded =
        QByteArray::fromBase64Encoding(keys.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded)
        KeyCounts::addTo(run.keys, *decoded);
    // Encoding the counts again must give back the very bytes that were decoded. Bytes which addTo
    // ignores or takes in another way show up here as a difference.
    if (!decoded || KeyCounts::encode(run.keys) != *decoded) {
        why = QStringLiteral("キーの記録が壊れています");
        return LineState::OutOfRange;
    }
    // The key times: absent in a line written before they were kept (a run without times).
    const QJsonValue times = object.value(QStringLiteral("times"));
    // Only a missing field means a run without times. A null or a number counts as present and
    // fails the isString test below.
    run.keysTimed = !times.isUndefined();
    if (run.keysTimed) {
        const auto timesDecoded = QByteArray::fromBase64Encoding(times.toString().toLatin1(),
                                                                 QByteArray::AbortOnBase64DecodingErrors);
        if (timesDecoded)
            KeyTimes::addTo(run.keys, *timesDecoded);
        if (!times.isString() || !timesDecoded || KeyTimes::encode(run.keys) != *timesDecoded) {
            why = QStringLiteral("キーの時間の記録が壊れています");
            return LineState::OutOfRange;
        }
    }
    // Comes last because the rules look at the whole run, with every field already filled in.
    const QString broken = RunLimits::brokenRule(run);
    if (!broken.isEmpty()) {
        why = broken;
        return LineState::OutOfRange;
    }
    return LineState::Run;
}

// Goes by the file's size, which reserved room does not change, so a journal just reserved is
// empty. One with only settled lines is not empty until it is recycled. A file that cannot be
// looked up counts as empty.
bool PendingJournal::isEmpty() const
{
    struct stat info
    {
    };
    return m_folder.isEmpty() || ::stat(QFile::encodeName(path()).constData(), &info) != 0 ||
           info.st_size == 0;
}

// Makes the empty journal ahead of need, so that its room is already taken when the disk fills up.
// It reports nothing on failure: append makes the file itself if it is not there.
void PendingJournal::reserve()
{
    const QString file = path();
    if (file.isEmpty())
        return;
    const QByteArray native = QFile::encodeName(file);
    const QByteArray folder = QFile::encodeName(m_folder);
    struct stat info
    {
    };
    // A journal already there is left as it is. The mode bits are tested besides access(), which
    // lets the superuser write whatever they say.
    if (::stat(native.constData(), &info) == 0 || ::stat(folder.constData(), &info) != 0 ||
        (info.st_mode & 0222) == 0 || ::access(folder.constData(), W_OK) != 0)
        return;
    const HistoryLock lock(m_folder);
    if (!lock.held())
        return;
    // O_EXCL makes this fail if another program made the journal between the look above and the
    // lock, so a file that may hold lines is never taken for a new one.
    const FileDescriptor fd =
        FileDescriptor::open(native, O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (!fd.valid())
        return;
    SharedFolder::shareNew(fd.get(), folder);
    reserveRoom(fd.get());
    ::fsync(fd.get());
    const FileDescriptor folderFd = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd.valid())
        ::fsync(folderFd.get());
}

// Reports success only once the line is on disk. Without a journal path it answers notKept and
// touches nothing; after a failed write it tries to cut the file back to its former size.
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
    // Read access is for the look at the last byte below, and O_APPEND puts the line at the end.
    // O_NONBLOCK keeps a pipe at the path from holding the program until the S_ISREG test.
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
    // A line a crash cut short is ended where it stops, to be kept aside as damaged; nothing before
    // it is touched.
    QByteArray line = lineOf(run, why);
    // If the file ends in "ab" without a break, the write is a break, the new line and its own
    // break. "ab" becomes a line by itself, and the new run's checksum stays at the start of its
    // line.
    if (info.st_size > 0) {
        char last = '\n';
        if (::pread(fd.get(), &last, 1, info.st_size - 1) == 1 && last != '\n')
            line.prepend('\n');
    }
    if (!fd.writeFully(line.constData(), line.size()) || ::fdatasync(fd.get()) != 0) {
        // Saved at once, since the truncation and sync that follow can set errno anew and hide the
        // real cause.
        const int error = errno;
        // A failed append is taken back, so the file never ends in part of a line.
        if (::ftruncate(fd.get(), info.st_size) == 0)
            ::fdatasync(fd.get());
        // Cutting the file back can also free the blocks reserved past its end, so they are asked
        // for again.
        reserveRoom(fd.get());
        return journalFailure(error, QStringLiteral("記録待ちの練習を残せません"), file);
    }
    // A new file is in its folder only once the folder is on disk.
    if (!existed) {
        reserveRoom(fd.get());
        const FileDescriptor folderFd = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folderFd.valid())
            ::fsync(folderFd.get());
    }
    return HistoryResult::written();
}

// Takes no lock itself, as both callers already hold it. The copy is synced before success is
// reported, so next marks the original only when the copy is on disk; a crash in between leaves
// two copies, not none.
HistoryResult PendingJournal::keepAside(int damagedFd, const QByteArray& line) const
{
    QByteArray kept = line;
    kept.append('\n');
    if (damagedFd < 0 ||
        !writeAt(damagedFd, kept.constData(), kept.size(), ::lseek(damagedFd, 0, SEEK_END)) ||
        ::fdatasync(damagedFd) != 0)
        return journalFailure(errno, QStringLiteral("壊れた記録待ちの行を残せません"), damagedPath());
    return HistoryResult::written();
}

// Writes a run straight to the damaged file, in the journal's own line form with checksum and
// reason.
HistoryResult PendingJournal::keepAside(const RunRecord& run, const QString& why)
{
    if (m_folder.isEmpty())
        return HistoryResult::notKept();
    const HistoryLock lock(m_folder);
    if (!lock.held())
        return lockFailure(damagedPath());
    const QByteArray native = QFile::encodeName(damagedPath());
    const bool existed = ::access(native.constData(), F_OK) == 0;
    const FileDescriptor fd =
        FileDescriptor::open(native, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
    if (!fd.valid())
        return journalFailure(errno, QStringLiteral("範囲外の練習を残せません"), damagedPath());
    if (!existed)
        SharedFolder::shareNew(fd.get(), QFile::encodeName(m_folder));
    // lineOf ends with a line break and the other keepAside adds one, so one is dropped here to
    // avoid an empty line.
    return keepAside(fd.get(), lineOf(run, why).chopped(1));
}

// Reads on from a cursor and returns runs without settling them; that waits for settle. Lines that
// fail are copied to the damaged file and marked here. The caller's cursor is not changed: the new
// position is in batch.after. An empty batch does not mean the end, since a slice may pass only
// settled lines, so callers go by atEnd.
HistoryResult PendingJournal::next(const Cursor& from, Batch& batch)
{
    batch = Batch{};
    batch.after = from;
    Cursor& cursor = batch.after;
    const QString file = path();
    // Looked at before the lock, so that a journal with nothing in it costs no locking.
    if (file.isEmpty() || isEmpty()) {
        batch.atEnd = true;
        return HistoryResult::written();
    }
    const HistoryLock lock(m_folder);
    if (!lock.held())
        return lockFailure(file);
    // No O_APPEND here: on Linux it would send pwrite to the end of the file, and the marks would
    // not land on their lines.
    const FileDescriptor fd = FileDescriptor::open(QFile::encodeName(file), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    if (!fd.valid()) {
        // The file can go between isEmpty and the lock; that is the end of the journal, not a
        // failure.
        if (errno == ENOENT) {
            batch.atEnd = true;
            return HistoryResult::written();
        }
        return journalFailure(errno, QStringLiteral("記録待ちの練習を読めません"), file);
    }
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return HistoryResult::failed(
            HistoryFault::Other,
            QStringLiteral("記録待ちの練習を読めません（%1 は普通のファイルではありません）").arg(file));
    // Another file at the path, or one emptied meanwhile: read from its start (a run read twice is
    // kept once).
    bool same = cursor.device == quint64(info.st_dev) && cursor.inode == quint64(info.st_ino) &&
                cursor.offset <= info.st_size;
    // An inode number can be used again by a later file, so matching numbers are not enough. The
    // byte before the offset must be a line break and the last line passed must still show its
    // checksum. The mark lies just after those 16 bytes, so a line settled since then still
    // matches.
    if (same && cursor.offset > 0) {
        QByteArray sum(kSumLength, '\0');
        char end = 0;
        same = readAt(fd.get(), &end, 1, cursor.offset - 1) && end == '\n' && cursor.lastStart >= 0 &&
               readAt(fd.get(), sum.data(), kSumLength, cursor.lastStart) && sum == cursor.lastSum;
    }
    if (!same)
        cursor = Cursor{quint64(info.st_dev), quint64(info.st_ino), 0, -1, {}};

    // Opened at the first line that needs it, so a journal without damage never creates the
    // damaged file. Later lines of the slice use the same descriptor.
    FileDescriptor damaged;
    const auto damagedFd = [&]() -> int {
        if (!damaged.valid()) {
            const QByteArray native = QFile::encodeName(damagedPath());
            const bool existed = ::access(native.constData(), F_OK) == 0;
            damaged =
                FileDescriptor::open(native, O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0666);
            if (damaged.valid() && !existed)
                SharedFolder::shareNew(damaged.get(), QFile::encodeName(m_folder));
        }
        return damaged.get();
    };
    HistoryResult result = HistoryResult::written();
    // A 40-byte line gets one mark at start + 16. A line of 5 bytes gets five, and one of exactly
    // 16 gets sixteen, because its byte 16 is already the line break.
    const auto settleAt = [&](qint64 start, qint64 length) {
        // '!' where the space is; a line too short to have one is all '!'.
        if (length > kSumLength)
            return writeAt(fd.get(), &kSettled, 1, start + kSumLength);
        const QByteArray marks(length, kSettled);
        return writeAt(fd.get(), marks.constData(), length, start);
    };
    bool settledSome = false;
    const auto setAside = [&](const QByteArray& line, qint64 start, qint64 length, const QString& why) {
        // The copy must succeed before the line is marked, or the only copy would be passed over
        // from then on.
        const HistoryResult kept = keepAside(damagedFd(), line);
        if (!kept.ok()) {
            // Left where it is, to be kept aside once there is room.
            result = kept;
            return false;
        }
        settleAt(start, length);
        settledSome = true;
        ++batch.keptAside;
        batch.asideWhy = why;
        return true;
    };

    // at moves on while cursor.offset stays at the slice's start, since the loop measures the
    // bytes read so far as the difference of the two.
    qint64 at = cursor.offset;
    QByteArray buffer;
    // A slice reads a few batches' bytes at most, however many settled lines it passes.
    while (int(batch.runs.size()) < kBatchRuns && at < info.st_size && at - cursor.offset < 4 * kBatchBytes) {
        const qint64 want = qMin<qint64>(kBatchBytes, info.st_size - at);
        buffer.resize(want);
        if (!readAt(fd.get(), buffer.data(), want, at))
            return journalFailure(errno, QStringLiteral("記録待ちの練習を読めません"), file);
        // Counts the bytes of buffer that belong to whole lines already handled; within this block
        // it hides the parameter of the same name.
        qsizetype from = 0;
        bool progressed = false;
        while (int(batch.runs.size()) < kBatchRuns) {
            const qsizetype end = buffer.indexOf('\n', from);
            if (end < 0)
                break;
            const QByteArray line = buffer.mid(from, end - from);
            const qint64 start = at + from;
            RunRecord run;
            QString why;
            const LineState state = stateOf(line, run, why);
            if (state == LineState::Run) {
                // runs, starts and sums grow together, so one index gives a run, where its line
                // begins and its checksum. settle depends on this to find the line again.
                batch.runs.push_back(run);
                batch.starts.push_back(start);
                batch.sums.push_back(line.left(kSumLength));
                if (!why.isEmpty())
                    batch.why = why;
            } else if (state != LineState::Settled) {
                setAside(line, start, line.size(), why);
            }
            // Shorter lines have no full 16 bytes to compare later, so the cursor keeps the last
            // line that does, settled or not.
            if (line.size() > kSumLength) {
                cursor.lastStart = start;
                cursor.lastSum = line.left(kSumLength);
            }
            from = end + 1;
            progressed = true;
        }
        // A line cut by the end of the buffer is read again from its start. If 100 bytes hold
        // breaks at 39 and 79, from is 80, and the last 20 bytes come first in the next read.
        at += from;
        if (progressed)
            continue;
        // Reached only when the buffer has no line break at all. If the file goes on after it, or
        // it already holds kLongestLine bytes, the line is too long to be a run; otherwise it is
        // the file's unfinished tail.
        if (at + want < info.st_size || want >= kLongestLine) {
            // One line longer than any run's: damage, copied aside piece by piece up to its end.
            qint64 end = at;
            QByteArray piece;
            bool ended = false;
            const int aside = damagedFd();
            // end stops on the line break, or at the end of the file if there is none. Reading in
            // pieces keeps memory bounded however long the line is.
            while (!ended && end < info.st_size) {
                piece.resize(qMin<qint64>(kBatchBytes, info.st_size - end));
                if (!readAt(fd.get(), piece.data(), piece.size(), end))
                    return journalFailure(errno, QStringLiteral("記録待ちの練習を読めません"), file);
                const qsizetype stop = piece.indexOf('\n');
                if (stop >= 0) {
                    piece.truncate(stop);
                    ended = true;
                }
                if (aside < 0 ||
                    !writeAt(aside, piece.constData(), piece.size(), ::lseek(aside, 0, SEEK_END)))
                    return journalFailure(errno, QStringLiteral("壊れた記録待ちの行を残せません"),
                                          damagedPath());
                end += piece.size();
            }
            if (!ended) {
                // The last line of the file, cut short: ended here, so that it is settled as damaged.
                if (!writeAt(fd.get(), "\n", 1, info.st_size))
                    return journalFailure(errno, QStringLiteral("記録待ちの練習を書き換えられません"), file);
                // With the line at 1000 and a file of 5000 bytes, the break goes to byte 5000, the
                // size becomes 5001 and at ends as 5001, just past the line.
                info.st_size += 1;
            }
            // The copy gets its break and is synced before settleAt marks the original, the same
            // order setAside keeps.
            if (!writeAt(aside, "\n", 1, ::lseek(aside, 0, SEEK_END)) || ::fdatasync(aside) != 0)
                return journalFailure(errno, QStringLiteral("壊れた記録待ちの行を残せません"), damagedPath());
            settleAt(at, end - at);
            settledSome = true;
            ++batch.keptAside;
            batch.asideWhy = QStringLiteral("行が長すぎます");
            at = end + 1;
            continue;
        }
        // The last line, cut short by a crash (every append ends its line under the lock): ended
        // where it stops and kept aside next time round.
        if (!writeAt(fd.get(), "\n", 1, info.st_size))
            return journalFailure(errno, QStringLiteral("記録待ちの練習を書き換えられません"), file);
        ::fdatasync(fd.get());
        // Without the new size the next read would miss the added break and add another. If the
        // break was all the line lacked, its checksum holds and it is read as a good run.
        info.st_size += 1;
    }
    // One sync covers all the marks of the slice.
    if (settledSome)
        ::fdatasync(fd.get());
    // Set only after the loop, which needs the old value for its limit on bytes. The early returns
    // above leave it where the slice began.
    cursor.offset = at;
    batch.atEnd = at >= info.st_size;
    // With runs in the batch there are lines still to be marked, so recycling is left to settle.
    if (batch.atEnd && batch.runs.empty())
        recycleIfSettled(fd.get());
    // A line that could not be kept aside stays; the runs read are handed over all the same.
    batch.problem = result.ok() ? QString() : result.problem;
    return HistoryResult::written();
}

// Marks the lines of those runs for which settled answers true; the others stay and are read again
// by a pass from the start. Lines are found by the offsets and checksums that next put in the
// batch.
HistoryResult PendingJournal::settle(Cursor& cursor, const Batch& batch,
                                     const std::function<bool(const RunRecord&)>& settled)
{
    const QString file = path();
    if (file.isEmpty())
        return HistoryResult::written();
    const HistoryLock lock(m_folder);
    if (!lock.held())
        return lockFailure(file);
    const FileDescriptor fd = FileDescriptor::open(QFile::encodeName(file), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    struct stat info
    {
    };
    // Moves past the whole batch, whatever settled answers, so a pass goes on instead of meeting
    // the same runs again. If the lock fails, the cursor stays and the batch can be read once
    // more.
    cursor = batch.after;
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return HistoryResult::written(); // gone: another copy settled every line
    bool wrote = false;
    for (size_t i = 0; i < batch.runs.size(); ++i) {
        if (!settled(batch.runs[i]))
            continue;
        // Only the very line read: another file at the path holds other lines there.
        QByteArray head(kSumLength + 1, '\0');
        if (!readAt(fd.get(), head.data(), head.size(), batch.starts[i]) ||
            head.left(kSumLength) != batch.sums[i] || (head.back() != ' ' && head.back() != kSettled))
            continue;
        // A '!' here means that the line was marked since it was read, so there is nothing to
        // write or sync for it.
        if (head.back() == ' ') {
            if (!writeAt(fd.get(), &kSettled, 1, batch.starts[i] + kSumLength))
                return journalFailure(errno, QStringLiteral("記録待ちの練習を書き換えられません"), file);
            wrote = true;
        }
    }
    if (wrote && ::fdatasync(fd.get()) != 0)
        return journalFailure(errno, QStringLiteral("記録待ちの練習を書き換えられません"), file);
    // atEnd was learned from the file that next read, so it says nothing of another file now at
    // the path. Lines appended since then are found by the count in recycleIfSettled.
    if (batch.atEnd && cursor.device == quint64(info.st_dev) && cursor.inode == quint64(info.st_ino))
        recycleIfSettled(fd.get());
    return HistoryResult::written();
}

// Called under the lock: a file whose every line is settled is replaced by an empty one, with its
// room reserved again. Each line is looked at, whatever a pass believes.
void PendingJournal::recycleIfSettled(int fd)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || info.st_size == 0)
        return;
    // append opens the journal only under the lock, so no line can reach the old file between this
    // count and the rename.
    if (countLines(fd, true) > 0)
        return;
    const QByteArray folder = QFile::encodeName(m_folder);
    // The new file is made in the same folder because rename works only within one file system.
    // mkostemp writes the chosen name into pattern, which the rename and unlink below then use.
    QByteArray pattern = QFile::encodeName(path()) + ".new-XXXXXX";
    const FileDescriptor fresh(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!fresh.valid())
        return;
    SharedFolder::shareNew(fresh.get(), folder);
    // mkostemp makes a file only its owner can use, so outside a group folder the old journal's
    // mode is carried over.
    if (!SharedFolder::isGroupFolder(folder))
        ::fchmod(fresh.get(), info.st_mode & 07777);
    reserveRoom(fresh.get());
    // Synced before it takes the name. rename swaps the two in one step, so the path has either
    // the old journal or the new one, and a cursor from the old file starts over.
    if (::fsync(fresh.get()) != 0 ||
        ::rename(pattern.constData(), QFile::encodeName(path()).constData()) != 0) {
        ::unlink(pattern.constData());
        return;
    }
    const FileDescriptor folderFd = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd.valid())
        ::fsync(folderFd.get());
}

// Gathers every waiting run by walking the batches and never calls settle, so the runs stay in the
// journal. Lines that fail are still kept aside by next on the way. On failure, waiting has the
// runs gathered up to then.
HistoryResult PendingJournal::read(Waiting& waiting)
{
    waiting = Waiting{};
    Cursor cursor;
    for (;;) {
        Batch batch;
        const HistoryResult result = next(cursor, batch);
        if (!result.ok())
            return result;
        cursor = batch.after;
        waiting.runs.insert(waiting.runs.end(), batch.runs.begin(), batch.runs.end());
        // Only the last reason met is kept, as next does within a batch.
        if (!batch.why.isEmpty())
            waiting.why = batch.why;
        if (batch.atEnd)
            return result;
    }
}

// Settles the runs for which drop answers true, batch by batch, and leaves the rest waiting.
// settle moves the cursor on, which is what brings the loop to its end. After a failure, the
// batches already done stay settled.
HistoryResult PendingJournal::remove(const std::function<bool(const RunRecord&)>& drop)
{
    Cursor cursor;
    for (;;) {
        Batch batch;
        HistoryResult result = next(cursor, batch);
        if (!result.ok())
            return result;
        result = settle(cursor, batch, drop);
        if (!result.ok() || batch.atEnd)
            return result;
    }
}

// Goes by the marks alone, without the lock and without testing checksums, so lines that next
// would keep aside are counted too.
qint64 PendingJournal::waitingLines() const
{
    return m_folder.isEmpty() ? 0 : countLines(path(), true);
}

// Passes false because a copied line may hold a '!' of its own, which does not mean settled in the
// damaged file.
qint64 PendingJournal::damagedLines() const
{
    return m_folder.isEmpty() ? 0 : countLines(damagedPath(), false);
}
