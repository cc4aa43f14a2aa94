#include "app/ProgramFolder.h"

#include "app/Startup.h"

#include <QDir>
#include <QFileInfo>

namespace ProgramFolder {

namespace {

// The pictures' folder marks a folder that holds the program's files.
bool holdsProgramFiles(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("assets")).isDir();
}

} // namespace

QString locate(const QString& executableFolder)
{
    const QString beside = Startup::folderWithSeparator(executableFolder);
    if (holdsProgramFiles(beside))
        return beside;
    const QString shared =
        Startup::folderWithSeparator(QDir::cleanPath(beside + QStringLiteral("../share/kibarin")));
    return holdsProgramFiles(shared) ? shared : beside;
}

} // namespace ProgramFolder
