#include "app/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace ProgramFolder {

namespace {

// The pictures' folder marks a folder that holds the program's files.
bool holdsProgramFiles(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("assets")).isDir();
}

QString withSeparator(const QString& folder)
{
    QString result = QDir::fromNativeSeparators(folder);
    if (!result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

} // namespace

QString locate(const QString& executableFolder)
{
    const QString beside = withSeparator(executableFolder);
    if (holdsProgramFiles(beside))
        return beside;
    const QString shared = withSeparator(QDir::cleanPath(beside + QStringLiteral("../share/kibarin")));
    return holdsProgramFiles(shared) ? shared : beside;
}

} // namespace ProgramFolder
