#pragma once

#include "app/NetworkFileSystem.h"

#include <QString>

struct AppState;
class SettingsStore;

// What the title window does once per program run before it is first shown: fix the program
// folder, the data folder and the settings file path, create the settings file on the first start
// and clear the counters that must start at zero.
namespace Startup {

// The folder with exactly one trailing '/', so a root folder gets no second separator.
QString folderWithSeparator(const QString& folder);

// The folder of the program's own files (word lists, pictures, help) for the executable's folder,
// ending in '/': beside the executable in a build or portable folder, or ../share/kibarin/ for an
// installed program (bin/kibarin next to share/kibarin/, so an installation can be moved as a
// whole). A folder with neither is returned as given, so the missing files are reported as they
// would be beside the executable.
QString programFilesFolder(const QString& executableFolder);

struct Report
{
    // The message for the user when no folder can hold the data; empty when all is well.
    QString dataFolderProblem;
    // Why the settings file cannot be used as it is (saved as UTF-16, too large, a pipe ...).
    QString settingsFileProblem;
    // The data folder, and with it the practice history, lies on a network file system.
    QString networkFolderWarning;
};

// state.DataDirChosen names the data folder the user chose, if any. userDataFolder is where the
// data goes when the program folder cannot be written; empty for the user's own data folder.
// fileSystem tells whether the data folder lies on a network file system.
Report run(AppState& state, SettingsStore& settings, const QString& programFolder,
           const QString& userDataFolder = {},
           const NetworkFileSystem::Probe& fileSystem = NetworkFileSystem::of);

} // namespace Startup
