/*
 * Merges two groups of options.ini from several files into one set of values, and writes the
 * user's own copy back. Reading starts with the least important system-wide file and ends with the
 * one in the data folder, each passing through the same reader, which changes the values only
 * where its file has the group. Loading then lets a server or class already chosen in the state
 * win over the files.
 */
#include "options/ServerOptions.h"

#include "app/AppState.h"
#include "history/RunLimits.h"
#include "options/OptionsStore.h"
#include "settings/OwnSettingsFile.h"
#include "settings/SystemConfig.h"

#include <QSettings>

namespace ServerOptions {

namespace {

const QString kServerGroup = QStringLiteral("HistoryServer");
const QString kClassGroup = QStringLiteral("Class");

// One file's groups over what the files before it gave; a group the file does not have keeps them.
void readFile(const QString& path, Values& values)
{
    // A file that cannot be read or parsed changes nothing, so what the earlier files gave still
    // stands.
    if (!OwnSettingsFile::canRead(path))
        return;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return;
    const QStringList groups = file.childGroups();
    // A group replaces the earlier one as a whole: if the user's file has only Host here, the
    // database, user and port of a system-wide file are cleared, not inherited.
    if (groups.contains(kServerGroup)) {
        file.beginGroup(kServerGroup);
        // Only the word true, in upper or lower case, turns the server on; "1" or "yes" leaves it
        // off.
        values.useServer =
            file.value(QStringLiteral("Use")).toString().trimmed().toLower() == QLatin1String("true");
        PostgresAddress& address = values.address;
        address.host = file.value(QStringLiteral("Host")).toString().trimmed();
        // Text that is no number gives 0, and so does a port out of range, such as 70000; 0 means
        // that no port is set.
        const int port = file.value(QStringLiteral("Port")).toString().trimmed().toInt();
        address.port = port > 0 && port <= 65535 ? port : 0;
        address.database = file.value(QStringLiteral("Database")).toString().trimmed();
        address.user = file.value(QStringLiteral("User")).toString().trimmed();
        address.sslMode = file.value(QStringLiteral("SslMode")).toString().trimmed();
        address.service = file.value(QStringLiteral("Service")).toString().trimmed();
        // The group has to be closed first, because the test below names the key by its full path
        // and would otherwise look inside the group for a second one.
        file.endGroup();
        // A file written for the server before the switch existed means the server.
        if (!file.contains(kServerGroup + QStringLiteral("/Use")))
            values.useServer = !address.isEmpty();
    }
    if (groups.contains(kClassGroup)) {
        values.className = file.value(kClassGroup + QStringLiteral("/Name")).toString().trimmed();
        // The school's name is the school's: a user's file that names only the class keeps it.
        if (file.contains(kClassGroup + QStringLiteral("/School")))
            values.schoolName =
                file.value(kClassGroup + QStringLiteral("/School")).toString().trimmed().left(100);
    }
}

} // namespace

QStringList systemPaths()
{
    return SystemConfig::paths(QStringLiteral("options.ini"));
}

Values read(const QString& dataDir, const QStringList& systemFiles)
{
    Values values;
    // The least important first, so that each one after it replaces what it sets.
    for (auto it = systemFiles.crbegin(); it != systemFiles.crend(); ++it)
        readFile(*it, values);
    if (!dataDir.isEmpty())
        readFile(OptionsStore::path(dataDir), values);
    return values;
}

void load(AppState& state, const QStringList& systemFiles)
{
    const Values values = read(state.DataDir, systemFiles);
    // A server chosen beforehand is used even when the files switch the server off. Without one,
    // an empty text means that no server is used.
    if (!state.HistoryServerChosen.isEmpty())
        state.HistoryServer = state.HistoryServerChosen;
    else
        state.HistoryServer = values.useServer ? values.address.toUri() : QString();
    // A class name is as long as the history keeps one.
    state.ClassName =
        RunLimits::leftCharacters(state.ClassNameChosen.isEmpty() ? values.className : state.ClassNameChosen,
                                  RunLimits::kMostClassCharacters);
    state.SchoolName = values.schoolName;
}

bool save(const QString& dataDir, const Values& values)
{
    if (dataDir.isEmpty())
        return false;
    const QString path = OptionsStore::path(dataDir);
    if (!OwnSettingsFile::canWrite(path))
        return false;
    QSettings file(path, QSettings::IniFormat);
    file.beginGroup(kServerGroup);
    file.setValue(QStringLiteral("Use"), values.useServer);
    file.setValue(QStringLiteral("Host"), values.address.host);
    // Port 0 is written as empty text, which reads back as 0.
    file.setValue(QStringLiteral("Port"),
                  values.address.port > 0 ? QString::number(values.address.port) : QString());
    file.setValue(QStringLiteral("Database"), values.address.database);
    file.setValue(QStringLiteral("User"), values.address.user);
    file.setValue(QStringLiteral("SslMode"), values.address.sslMode);
    file.setValue(QStringLiteral("Service"), values.address.service);
    file.endGroup();
    // The school's name is not written here, so one that stands in the user's file stays as it
    // was.
    file.setValue(kClassGroup + QStringLiteral("/Name"), values.className);
    // Writes the file now; before this, the status could not tell of a failed write.
    file.sync();
    return file.status() == QSettings::NoError;
}

} // namespace ServerOptions
