#include "users/UserRegistry.h"

#include "app/AppState.h"
#include "settings/Blanks.h"
#include "settings/Cp932.h"
#include "settings/DurableFile.h"
#include "settings/RecordLine.h"
#include "settings/SettingNames.h"

#include <QFile>

namespace {

// The list file holds a few bytes per name; a file this large is not a list of names.
constexpr qsizetype kUserListLimit = 64 * 1024 * 1024;

using Blanks::withoutBlanks;

// The byte that must come before a new line so that it does not run on from the file's last one.
QByteArray lineBreakBeforeAppend(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0 || !file.seek(file.size() - 1))
        return {};
    char last = '\n';
    if (!file.getChar(&last) || last == '\n')
        return {};
    return last == '\r' ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
}

} // namespace

UserRegistry::UserRegistry(AppState& state, SettingsStore& settings) : m_state(state), m_settings(settings) {}

NameCheck UserRegistry::validateNewName(const QString& name)
{
    const QString taken = name.left(kNameLimit);
    for (const QChar c : taken) {
        if (c.category() == QChar::Other_Control || c == u']')
            return NameCheck::ForbiddenCharacter;
    }
    return Cp932::encode(taken) ? NameCheck::Ok : NameCheck::NotEncodable;
}

RegistrationCheck UserRegistry::CheckRegistration(const QString& name)
{
    m_state.CurrentUser = name.left(kNameLimit);
    const SettingsSnapshot settings = m_settings.snapshot();
    RegistrationCheck check;
    check.totalHit = settings.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalHit);
    check.registered = check.totalHit != -1;
    check.totalUse = settings.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalUse);
    return check;
}

WriteResult UserRegistry::SeedUserRecords()
{
    const QString& user = m_state.CurrentUser;
    const QString seed(RecordLine::kSeedRecordLine);
    QList<SettingWrite> writes{{user, SettingNames::kTotalHit, QStringLiteral("0")},
                               {user, SettingNames::kTotalUse, QStringLiteral("0")}};
    writes.reserve(36);
    const auto seedSection = [&](const QString& section, int courses, QLatin1StringView suffix) {
        for (int course = 0; course < courses; ++course)
            writes.append({section, RecordLine::recordKey(course, suffix), seed});
    };
    seedSection(RecordLine::score30Section(user), 8, RecordLine::kPositionKeySuffix);
    seedSection(RecordLine::score60Section(user), 8, RecordLine::kPositionKeySuffix);
    seedSection(RecordLine::tango30Section(user), 9, RecordLine::kWordKeySuffix);
    seedSection(RecordLine::tango60Section(user), 9, RecordLine::kWordKeySuffix);
    return m_settings.WriteSettings(writes);
}

WriteResult UserRegistry::AppendUserName(const QString& name)
{
    const std::optional<QByteArray> encoded = Cp932::encode(withoutBlanks(name));
    if (!encoded || encoded->contains('\r') || encoded->contains('\n'))
        return WriteResult::Failed;
    const SettingsStore::Lock guard = m_settings.lock();
    if (!guard.held())
        return WriteResult::Failed;
    const QString path = userListPath();
    // A hand-edited list may lack the last line end; the new name must not join that line.
    const QByteArray line = lineBreakBeforeAppend(path) + *encoded + "\r\n";
    return DurableFile::append(path, line) ? WriteResult::Written : WriteResult::Failed;
}

WriteResult UserRegistry::RegisterCurrentUser()
{
    const SettingsStore::Lock guard = m_settings.lock();
    if (!guard.held())
        return WriteResult::Failed;
    const DurableFile::ReadResult before = DurableFile::readAll(m_settings.path(), kSettingsFileLimit);
    const bool registered =
        before.status == DurableFile::ReadStatus::Ok &&
        SettingsSnapshot(before.bytes).ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalHit) != -1;
    if (SeedUserRecords() != WriteResult::Written)
        return WriteResult::Failed;
    if (registered || AppendUserName(m_state.CurrentUser) == WriteResult::Written)
        return WriteResult::Written;
    // Undone under the same lock, so nothing another copy wrote is lost by it.
    if (before.status == DurableFile::ReadStatus::Ok)
        DurableFile::replace(m_settings.path(), before.bytes);
    else if (before.status == DurableFile::ReadStatus::Missing)
        QFile::remove(m_settings.path());
    return WriteResult::Failed;
}

QStringList UserRegistry::ReadUserNames() const
{
    const DurableFile::ReadResult file = DurableFile::readAll(userListPath(), kUserListLimit);
    if (file.status != DurableFile::ReadStatus::Ok || file.bytes.isEmpty())
        return {};
    // Decoded as a whole: an LF byte is never part of a double-byte character, and a broken
    // sequence decodes byte by byte, so the text's line ends are the file's.
    const QString text = Cp932::decode(file.bytes);
    QStringList names;
    qsizetype begin = 0;
    while (begin < text.size()) {
        qsizetype end = text.indexOf(u'\n', begin);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        const qsizetype contentEnd = end > begin && text[end - 1] == u'\r' ? end - 1 : end;
        names.append(withoutBlanks(QStringView(text).sliced(begin, contentEnd - begin)));
        begin = next;
    }
    return names;
}

void UserRegistry::LoadTotals()
{
    const SettingsSnapshot settings = m_settings.snapshot();
    m_state.TotalHits = settings.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalHit);
    m_state.TotalUses = settings.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalUse);
}

void UserRegistry::LoadTotals(const RegistrationCheck& check)
{
    m_state.TotalHits = check.totalHit;
    m_state.TotalUses = check.totalUse;
}

QString UserRegistry::userListPath() const
{
    return m_state.DataDir + QStringLiteral("kbr.dat");
}
