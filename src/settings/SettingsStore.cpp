#include "settings/SettingsStore.h"

#include "settings/Blanks.h"
#include "settings/Cp932.h"
#include "settings/DurableFile.h"
#include "settings/FileReader.h"
#include "settings/IniDocument.h"
#include "settings/SettingNames.h"
#include "settings/SharedFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Code page 932 agrees with ASCII on its single bytes; most names and every number take this path.
std::optional<QByteArray> encode(const QString& text)
{
    if (isAscii(text))
        return text.toLatin1();
    return Cp932::encode(text);
}

QString decode(QByteArrayView bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return Cp932::decode(bytes.toByteArray());
    }
    return QString::fromLatin1(bytes);
}

bool holdsLineEnd(const QString& text)
{
    return text.contains(u'\r') || text.contains(u'\n');
}

// Text that, written as it is, would make other lines out of this one or end a header early.
bool breaksStructure(const SettingWrite& write)
{
    if (holdsLineEnd(write.section) || holdsLineEnd(write.key) || holdsLineEnd(write.value))
        return true;
    if (write.section.contains(u']') || write.key.contains(u'='))
        return true;
    for (const QChar c : write.key) {
        if (!Blanks::isBlank(c))
            return c == u'[' || c == u';';
    }
    return false;
}

FileProblem problemOf(const QString& path, const FileReader::Result& file, qsizetype limit)
{
    FileProblem problem;
    problem.path = path;
    switch (file.status) {
    case FileReader::Status::Ok:
    case FileReader::Status::Missing:
        return {};
    case FileReader::Status::TooLarge:
        problem.kind = FileProblem::Kind::TooLarge;
        problem.size = file.size;
        problem.limit = limit;
        break;
    case FileReader::Status::NotRegular:
        problem.kind = FileProblem::Kind::NotRegular;
        break;
    case FileReader::Status::Unreadable:
        problem.kind = FileProblem::Kind::Unreadable;
        problem.systemError = file.systemError;
        break;
    }
    return problem;
}

// The byte-order mark of a file saved as UTF-16, little or big endian.
bool isUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

// A UTF-16 file in code page 932 for reading; what the code page cannot hold reads as missing.
QByteArray fromUtf16(const QByteArray& bytes)
{
    const bool littleEndian = bytes.startsWith("\xFF\xFE");
    QString text;
    text.reserve((bytes.size() - 2) / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[littleEndian ? i : i + 1]);
        const auto high = static_cast<unsigned char>(bytes[littleEndian ? i + 1 : i]);
        text.append(QChar(static_cast<char16_t>(high << 8 | low)));
    }
    QByteArray result;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (const std::optional<QByteArray> encoded = encode(line.toString()))
            result += *encoded;
        result += '\n';
    }
    return result;
}

} // namespace

int32_t userNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && Blanks::isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    constexpr int64_t limit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i].unicode() - u'0'));
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

SettingsSnapshot::SettingsSnapshot() = default;

SettingsSnapshot::SettingsSnapshot(QByteArray fileBytes) : m_exists(true)
{
    if (fileBytes.size() <= kSettingsFileLimit)
        m_document = std::make_unique<IniDocument>(std::move(fileBytes));
}

SettingsSnapshot SettingsSnapshot::of(const QString& path, qsizetype limit)
{
    FileReader::Result file = FileReader::read(path, limit);
    SettingsSnapshot snapshot;
    snapshot.m_problem = problemOf(path, file, limit);
    if (!file.ok())
        return snapshot;
    snapshot.m_exists = true;
    if (isUtf16(file.bytes)) {
        snapshot.m_problem = {FileProblem::Kind::OtherEncoding, path};
        snapshot.m_document = std::make_unique<IniDocument>(fromUtf16(file.bytes));
    } else {
        snapshot.m_document = std::make_unique<IniDocument>(std::move(file.bytes));
    }
    return snapshot;
}

SettingsSnapshot::~SettingsSnapshot() = default;
SettingsSnapshot::SettingsSnapshot(SettingsSnapshot&&) noexcept = default;
SettingsSnapshot& SettingsSnapshot::operator=(SettingsSnapshot&&) noexcept = default;

QString SettingsSnapshot::ReadSetting(const QString& section, const QString& key,
                                      const QString& defaultValue) const
{
    if (!m_document)
        return defaultValue;
    const std::optional<QByteArray> sectionBytes = encode(section);
    const std::optional<QByteArray> keyBytes = encode(key);
    if (!sectionBytes || !keyBytes)
        return defaultValue;
    const std::optional<QByteArrayView> value = m_document->value(*sectionBytes, *keyBytes);
    if (!value)
        return defaultValue;
    // A character takes at most two bytes, so the first 2 * 254 bytes hold the first 254 characters.
    return decode(value->first(std::min(value->size(), 2 * kSettingValueLimit))).left(kSettingValueLimit);
}

int32_t SettingsSnapshot::ReadUserNumber(const QString& user, const QString& key) const
{
    return userNumber(ReadSetting(user, key, QStringLiteral("-1")));
}

SettingsStore::Lock::Lock(Lock&& other) noexcept : m_store(std::exchange(other.m_store, nullptr)) {}

SettingsStore::Lock::~Lock()
{
    if (m_store)
        m_store->unlockOnce();
}

SettingsStore::SettingsStore(QString path) : m_path(std::move(path)) {}

void SettingsStore::setPath(const QString& path)
{
    m_path = path;
    DurableFile::removeStaleTemporaries(m_path);
    // The other files of the data folder that are replaced whole (the registered words) too.
    if (!m_path.isEmpty())
        DurableFile::removeStaleTemporariesIn(QFileInfo(m_path).absolutePath());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::lockPath() const
{
    if (m_path.isEmpty())
        return {};
    return QFileInfo(m_path).absolutePath() + QStringLiteral("/kibarin.lock");
}

SettingsStore::Lock SettingsStore::lock()
{
    if (m_lockDepth > 0) {
        ++m_lockDepth;
        return Lock(this);
    }
    const QString path = lockPath();
    if (path.isEmpty())
        return Lock(nullptr, {FileProblem::Kind::FolderNotWritable, {}, ENOENT});
    const QByteArray native = QFile::encodeName(path);
    // Open for writing: on NFS, where the system turns flock into a lock of the whole file on the
    // server, an exclusive lock needs it. A lock file another account made before shared folders
    // were made group-writable can only be read; locally the lock works on that too.
    // O_NONBLOCK: a pipe at that path must not hold the program up.
    constexpr int kFlags = O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    FileDescriptor fd = FileDescriptor::open(native, O_RDWR | kFlags, 0666);
    if (!fd.valid() && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR))
        fd = FileDescriptor::open(native, O_RDONLY | kFlags, 0666);
    if (!fd.valid()) {
        const int error = errno;
        const QString folder = QFileInfo(path).absolutePath();
        // No file can be made in the folder: that is the cause, not the lock.
        if (error == EACCES || error == EPERM || error == EROFS || error == ENOENT || error == ENOTDIR)
            return Lock(nullptr, {FileProblem::Kind::FolderNotWritable, folder, error});
        return Lock(nullptr, {FileProblem::Kind::Lock, path, error});
    }
    SharedFolder::shareNew(fd.get(), QFile::encodeName(QFileInfo(path).absolutePath()));
    // Waits while another copy writes. The system hands the lock to a waiting copy as soon as it
    // is free; trying again at intervals instead would let a copy that writes without pause keep
    // it from the others for ever.
    if (!fd.lockExclusive()) {
        // No locking on this file system: written as a single copy would.
        if (errno != ENOLCK && errno != EOPNOTSUPP && errno != ENOSYS)
            return Lock(nullptr, {FileProblem::Kind::Lock, path, errno});
    }
    m_lockFile = std::move(fd);
    m_lockDepth = 1;
    return Lock(this);
}

void SettingsStore::unlockOnce()
{
    // Closing the file gives the lock back.
    if (--m_lockDepth == 0)
        m_lockFile.close();
}

QString SettingsStore::ReadSetting(const QString& section, const QString& key,
                                   const QString& defaultValue) const
{
    return snapshot().ReadSetting(section, key, defaultValue);
}

int32_t SettingsStore::ReadUserNumber(const QString& user, const QString& key) const
{
    return snapshot().ReadUserNumber(user, key);
}

SettingsSnapshot SettingsStore::snapshot() const
{
    return SettingsSnapshot::of(m_path, m_sizeLimit);
}

FileProblem SettingsStore::fileProblem() const
{
    // The first two bytes tell a UTF-16 file; the limit on them is the whole file's, so that a
    // file too large, or no file at all, is told as a whole read would tell it.
    FileReader::Result head = FileReader::readHead(m_path, 2, m_sizeLimit);
    if (const FileProblem problem = problemOf(m_path, head, m_sizeLimit); !problem.ok())
        return problem;
    if (head.ok() && isUtf16(head.bytes))
        return {FileProblem::Kind::OtherEncoding, m_path};
    return {};
}

WriteResult SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& value)
{
    return WriteSettings({SettingWrite{section, key, value}});
}

WriteResult SettingsStore::WriteSettings(const QList<SettingWrite>& writes)
{
    return apply(writes).ok() ? WriteResult::Written : WriteResult::Failed;
}

FileProblem SettingsStore::apply(const QList<SettingWrite>& writes)
{
    const Lock guard = lock();
    if (!guard.held())
        return guard.problem();
    return apply(writes, snapshot());
}

FileProblem SettingsStore::apply(const QList<SettingWrite>& writes, const SettingsSnapshot& readUnderLock)
{
    const FileProblem refused{FileProblem::Kind::WriteFailed, m_path, EINVAL};
    std::vector<IniDocument::Write> encoded;
    encoded.reserve(static_cast<size_t>(writes.size()));
    for (const SettingWrite& write : writes) {
        if (breaksStructure(write))
            return refused;
        std::optional<QByteArray> section = encode(write.section);
        std::optional<QByteArray> key = encode(write.key);
        std::optional<QByteArray> value = encode(write.value);
        if (!section || !key || !value)
            return refused;
        encoded.push_back({std::move(*section), std::move(*key), std::move(*value)});
    }

    const Lock guard = lock();
    if (!guard.held())
        return guard.problem();
    if (!readUnderLock.problem().ok())
        return readUnderLock.problem();
    static const IniDocument kEmpty;
    const IniDocument& document = readUnderLock.m_document ? *readUnderLock.m_document : kEmpty;
    const QByteArray bytes = document.applied(encoded);
    // Values already stored: the file holds what was asked, and is neither replaced nor flushed.
    if (readUnderLock.exists() && bytes == document.bytes())
        return {};
    // A file past the limit could not be read back; better to keep the one that can.
    if (bytes.size() > m_sizeLimit) {
        FileProblem tooLarge{FileProblem::Kind::TooLarge, m_path};
        tooLarge.size = bytes.size();
        tooLarge.limit = m_sizeLimit;
        return tooLarge;
    }
    return DurableFile::replaceFile(m_path, bytes);
}

void SettingsStore::restore(const SettingsSnapshot& readUnderLock)
{
    if (!readUnderLock.problem().ok())
        return; // left as it was
    if (!readUnderLock.exists())
        QFile::remove(m_path);
    else if (readUnderLock.m_document)
        DurableFile::replace(m_path, readUnderLock.m_document->bytes());
}

WriteResult SettingsStore::SeedSettingsFile()
{
    return WriteSettings({
        {SettingNames::kSystemSection, SettingNames::kNowUser, QStringLiteral("NOTHING")},
        {SettingNames::kSystemSection, SettingNames::kEntry, QStringLiteral("0")},
        {SettingNames::kEntryNameSection, SettingNames::kName, QString()},
    });
}
