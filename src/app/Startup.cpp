#include "app/Startup.h"

#include "app/AppState.h"
#include "app/DataFolder.h"
#include "settings/Blanks.h"
#include "settings/DurableFile.h"
#include "settings/FileProblem.h"
#include "settings/FileReader.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace Startup {

QString folderWithSeparator(const QString& folder)
{
    QString result = QDir::fromNativeSeparators(folder);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

namespace {

// The pictures' folder marks a folder that holds the program's files.
bool holdsProgramFiles(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("assets")).isDir();
}

// Why the data folder's own files cannot take a registration or a record, told before the first
// window rather than at the first registration: the settings file (unreadable, saved as UTF-16,
// read-only), the writers' lock, the user list.
FileProblem filesProblem(const AppState& state, SettingsStore& settings)
{
    if (FileProblem problem = settings.fileProblem(); !problem.ok())
        return problem;
    if (const SettingsStore::Lock lock = settings.lock(); !lock.held())
        return lock.problem();
    if (FileProblem problem = DurableFile::writeProblem(state.SettingsPath); !problem.ok())
        return problem;
    return DurableFile::writeProblem(state.DataDir + QStringLiteral("kbr.dat"));
}

// Whether the user list names anyone: without a name, no one can sign in to practise.
bool anyUserListed(const QString& dataDir)
{
    // A user list of this size holds names; only its first lines are looked at.
    const FileReader::Result list = FileReader::read(dataDir + QStringLiteral("kbr.dat"), 64 * 1024 * 1024);
    if (!list.ok())
        return false;
    for (const QByteArray& line : list.bytes.split('\n')) {
        if (!Blanks::withoutBlanks(QString::fromLatin1(line).remove(u'\r')).isEmpty())
            return true;
    }
    return false;
}

} // namespace

QString programFilesFolder(const QString& executableFolder)
{
    const QString beside = folderWithSeparator(executableFolder);
    if (holdsProgramFiles(beside))
        return beside;
    const QString shared = folderWithSeparator(QDir::cleanPath(beside + QStringLiteral("../share/kibarin")));
    return holdsProgramFiles(shared) ? shared : beside;
}

Report run(AppState& state, SettingsStore& settings, const QString& programFolder,
           const QString& userDataFolder, const NetworkFileSystem::Probe& fileSystem)
{
    state.CrLf = QStringLiteral("\r\n");
    state.AppDir = folderWithSeparator(programFolder);
    // An installed program's files belong to the package manager; even the superuser, who can write
    // there, keeps the data in a data folder.
    const bool installed = state.AppDir.endsWith(QStringLiteral("/share/kibarin/"));
    const DataFolder::Resolution data =
        DataFolder::resolve(installed ? QString() : state.AppDir, state.DataDirChosen,
                            userDataFolder.isEmpty() ? DataFolder::userFolder() : userDataFolder);
    state.DataDir = folderWithSeparator(data.folder);
    state.SettingsPath = state.DataDir + QStringLiteral("kibarin.ini");
    settings.setPath(state.SettingsPath);
    // Any file already there is left as it is, even an empty one.
    if (!QFileInfo::exists(state.SettingsPath))
        settings.SeedSettingsFile();
    state.ElapsedSeconds = 0;
    state.AfterSignIn = 0;
    state.ScoreView = 0;
    QString problem = data.problem;
    if (!data.writable && !anyUserListed(state.DataDir))
        problem.replace(
            DataFolder::kPractiseAnyway,
            QStringLiteral(
                "ユーザーが登録されていないため、このままでは練習できません。"
                "書き込めるフォルダーを --data-dir で選ぶか、このフォルダーに書き込めるようにしてから"
                "起動し直してください。"));
    Report report{problem, {}, {}};
    if (data.writable) {
        if (const FileProblem fileProblem = filesProblem(state, settings); !fileProblem.ok())
            report.settingsFileProblem = QStringLiteral("ユーザー登録と成績を保存できません。") + state.CrLf +
                                         fileProblem.text() + state.CrLf + state.CrLf +
                                         QStringLiteral("このまま練習できますが、記録は残りません。");
        report.networkFolderWarning = NetworkFileSystem::historyWarning(data.folder, fileSystem);
    }
    return report;
}

} // namespace Startup
