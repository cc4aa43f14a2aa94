#include "settings/SettingsStore.h"

#include "settings/Blanks.h"
#include "settings/Cp932.h"
#include "settings/DurableFile.h"
#include "settings/IniDocument.h"
#include "settings/SettingNames.h"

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

DurableFile::ReadResult readFile(const QString& path)
{
    return DurableFile::readAll(path, kSettingsFileLimit);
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

SettingsSnapshot::SettingsSnapshot(QByteArray fileBytes)
{
    if (fileBytes.size() <= kSettingsFileLimit)
        m_document = std::make_unique<IniDocument>(std::move(fileBytes));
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
        return Lock(nullptr);
    // Read-only is enough for the lock, so a lock file made by another user of a shared folder
    // serves everyone. O_NONBLOCK: a pipe at that path must not hold the program up.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return Lock(nullptr);
    // Waits while another copy writes. The system hands the lock to a waiting copy as soon as it
    // is free; trying again at intervals instead would let a copy that writes without pause keep
    // it from the others for ever.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
            break; // no locking on this file system: written as a single copy would
        ::close(fd);
        return Lock(nullptr);
    }
    m_lockDescriptor = fd;
    m_lockDepth = 1;
    return Lock(this);
}

void SettingsStore::unlockOnce()
{
    if (--m_lockDepth == 0) {
        // Closing the file gives the lock back.
        ::close(m_lockDescriptor);
        m_lockDescriptor = -1;
    }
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
    DurableFile::ReadResult file = readFile(m_path);
    if (file.status != DurableFile::ReadStatus::Ok)
        return {};
    return SettingsSnapshot(std::move(file.bytes));
}

WriteResult SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& value)
{
    return WriteSettings({SettingWrite{section, key, value}});
}

WriteResult SettingsStore::WriteSettings(const QList<SettingWrite>& writes)
{
    std::vector<IniDocument::Write> encoded;
    encoded.reserve(static_cast<size_t>(writes.size()));
    for (const SettingWrite& write : writes) {
        if (breaksStructure(write))
            return WriteResult::Failed;
        std::optional<QByteArray> section = encode(write.section);
        std::optional<QByteArray> key = encode(write.key);
        std::optional<QByteArray> value = encode(write.value);
        if (!section || !key || !value)
            return WriteResult::Failed;
        encoded.push_back({std::move(*section), std::move(*key), std::move(*value)});
    }

    const Lock guard = lock();
    if (!guard.held())
        return WriteResult::Failed;
    DurableFile::ReadResult file = readFile(m_path);
    if (file.status != DurableFile::ReadStatus::Ok && file.status != DurableFile::ReadStatus::Missing)
        return WriteResult::Failed;
    const bool exists = file.status == DurableFile::ReadStatus::Ok;
    const QByteArray bytes = IniDocument(file.bytes).applied(encoded);
    // Values already stored: the file holds what was asked, and is neither replaced nor flushed.
    if (exists && bytes == file.bytes)
        return WriteResult::Written;
    // A file past the limit could not be read back; better to keep the one that can.
    if (bytes.size() > kSettingsFileLimit)
        return WriteResult::Failed;
    return DurableFile::replace(m_path, bytes) ? WriteResult::Written : WriteResult::Failed;
}

WriteResult SettingsStore::SeedSettingsFile()
{
    return WriteSettings({
        {SettingNames::kSystemSection, SettingNames::kNowUser, QStringLiteral("NOTHING")},
        {SettingNames::kSystemSection, SettingNames::kEntry, QStringLiteral("0")},
        {SettingNames::kEntryNameSection, SettingNames::kName, QString()},
    });
}
