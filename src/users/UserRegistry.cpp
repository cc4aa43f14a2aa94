#include "users/UserRegistry.h"

#include "app/AppState.h"
#include "history/RunLimits.h"
#include "settings/Blanks.h"
#include "settings/Cp932.h"
#include "settings/DurableFile.h"
#include "settings/FileReader.h"
#include "settings/RecordLine.h"
#include "settings/SettingNames.h"

#include <QFile>

#include <cerrno>

namespace {

// The list file holds a few bytes per name; a file this large is not a list of names.
constexpr qsizetype kUserListLimit = 64 * 1024 * 1024;

using Blanks::withoutBlanks;

// The byte that must come before a new line so that it does not run on from the file's last one.
QByteArray lineBreakBeforeAppend(const QString& path)
{
    const FileReader::Result tail = FileReader::readTail(path, 1);
    if (!tail.ok() || tail.bytes.isEmpty() || tail.bytes.back() == '\n')
        return {};
    return tail.bytes.back() == '\r' ? QByteArrayLiteral("\n") : QByteArrayLiteral("\r\n");
}

} // namespace

UserRegistry::UserRegistry(AppState& state, SettingsStore& settings) : m_state(state), m_settings(settings) {}

NameValidation UserRegistry::validateNewName(const QString& name)
{
    const QString taken = RunLimits::leftCharacters(name, kNameLimit);
    for (const QChar c : taken) {
        if (c.category() == QChar::Other_Control || c == u']')
            return {NameCheck::ForbiddenCharacter, {}};
    }
    const std::optional<QByteArray> encoded = Cp932::encode(taken);
    if (encoded && Cp932::decode(*encoded) == taken)
        return {};
    // Code page 932 has no combining sequences: the name keeps or loses its characters one by one.
    for (qsizetype i = 0; i < taken.size();) {
        const qsizetype length =
            taken[i].isHighSurrogate() && i + 1 < taken.size() && taken[i + 1].isLowSurrogate() ? 2 : 1;
        const QString character = taken.sliced(i, length);
        const std::optional<QByteArray> bytes = Cp932::encode(character);
        if (!bytes || Cp932::decode(*bytes) != character)
            return {NameCheck::NotEncodable, character};
        i += length;
    }
    return {NameCheck::NotEncodable, taken};
}

RegistrationCheck UserRegistry::CheckRegistration(const QString& name)
{
    m_state.CurrentUser = RunLimits::leftCharacters(name, kNameLimit);
    const SettingsSnapshot settings = m_settings.snapshot();
    RegistrationCheck check;
    check.totalHit = settings.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalHit);
    check.registered = check.totalHit != -1;
    check.totalUse = settings.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalUse);
    // A file saved as UTF-16 is read all the same; only one that gave nothing is reported.
    if (settings.problem().kind != FileProblem::Kind::OtherEncoding)
        check.unreadable = settings.problem();
    return check;
}

QList<SettingWrite> UserRegistry::seedWrites() const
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
    return writes;
}

WriteResult UserRegistry::SeedUserRecords()
{
    return m_settings.WriteSettings(seedWrites());
}

WriteResult UserRegistry::AppendUserName(const QString& name)
{
    return appendUserName(name).ok() ? WriteResult::Written : WriteResult::Failed;
}

FileProblem UserRegistry::appendUserName(const QString& name)
{
    const std::optional<QByteArray> encoded = Cp932::encode(withoutBlanks(name));
    if (!encoded || encoded->contains('\r') || encoded->contains('\n'))
        return {FileProblem::Kind::WriteFailed, userListPath(), EINVAL};
    const SettingsStore::Lock guard = m_settings.lock();
    if (!guard.held())
        return guard.problem();
    const QString path = userListPath();
    // A hand-edited list may lack the last line end; the new name must not join that line.
    const QByteArray line = lineBreakBeforeAppend(path) + *encoded + "\r\n";
    return DurableFile::appendFile(path, line);
}

FileProblem UserRegistry::RegisterCurrentUser()
{
    const SettingsStore::Lock guard = m_settings.lock();
    if (!guard.held())
        return guard.problem();
    const SettingsSnapshot before = m_settings.snapshot();
    const bool registered = before.ReadUserNumber(m_state.CurrentUser, SettingNames::kTotalHit) != -1;
    if (FileProblem seeded = m_settings.apply(seedWrites(), before); !seeded.ok())
        return seeded;
    if (registered)
        return {};
    FileProblem listed = appendUserName(m_state.CurrentUser);
    // Undone under the same lock, so nothing another copy wrote is lost by it.
    if (!listed.ok())
        m_settings.restore(before);
    return listed;
}

QStringList UserRegistry::ReadUserNames() const
{
    const FileReader::Result file = FileReader::read(userListPath(), kUserListLimit);
    if (!file.ok() || file.bytes.isEmpty())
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
        // A line longer than a name can be is cut to a name's length, as a typed name is, so a
        // damaged file gives a list of names, not of pages.
        QStringView line = QStringView(text).sliced(begin, contentEnd - begin);
        while (!line.isEmpty() && Blanks::isBlank(line.front()))
            line = line.sliced(1);
        names.append(withoutBlanks(line.left(kNameLimit)));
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
