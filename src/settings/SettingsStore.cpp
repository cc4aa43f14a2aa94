#include "settings/SettingsStore.h"

#include "settings/Cp932.h"
#include "settings/DurableFile.h"
#include "settings/IniDocument.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <limits>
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
        if (c != u' ' && c != u'\t')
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
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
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
    if (!m_lockFile || m_lockFile->fileName() != path) {
        m_lockFile = std::make_unique<QLockFile>(path);
        m_lockFile->setStaleLockTime(kStaleLockMs);
    }
    // Writes take milliseconds, so the wait is tried again at short steps; the lock file's own
    // wait would sleep ten times longer than a write lasts.
    QDeadlineTimer deadline(kLockWaitMs);
    int pauseMs = 1;
    while (!m_lockFile->tryLock(0)) {
        if (m_lockFile->error() != QLockFile::LockFailedError || deadline.hasExpired())
            return Lock(nullptr);
        QThread::msleep(static_cast<unsigned long>(pauseMs));
        pauseMs = std::min(pauseMs * 2, 50);
    }
    m_lockDepth = 1;
    return Lock(this);
}

void SettingsStore::unlockOnce()
{
    if (--m_lockDepth == 0)
        m_lockFile->unlock();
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
    const QByteArray bytes = IniDocument(std::move(file.bytes)).applied(encoded);
    // A file past the limit could not be read back; better to keep the one that can.
    if (bytes.size() > kSettingsFileLimit)
        return WriteResult::Failed;
    return DurableFile::replace(m_path, bytes) ? WriteResult::Written : WriteResult::Failed;
}

WriteResult SettingsStore::SeedSettingsFile()
{
    return WriteSettings({
        {QStringLiteral("KB_SYSTEM"), QStringLiteral("NOW_USER"), QStringLiteral("NOTHING")},
        {QStringLiteral("KB_SYSTEM"), QStringLiteral("ENTRY"), QStringLiteral("0")},
        {QStringLiteral("ENTRY_NAME"), QStringLiteral("NAME"), QString()},
    });
}
