#include "app/DataFolder.h"

#include "settings/FileDescriptor.h"
#include "settings/SharedFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DataFolder {

namespace {

QString withSeparator(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString reasonOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("書き込む権限がありません");
    case EROFS:
        return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("ディスクに空きがありません");
    case ENOENT:
        return QStringLiteral("フォルダーがなく、作ることもできません");
    case ENOTDIR:
        return QStringLiteral("フォルダーではありません");
    default:
        return QStringLiteral("書き込めません（%1）").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

QString problemText(const QString& folder, const QString& reason)
{
    return QStringLiteral("データを保存するフォルダーに書き込めません。\r\n") +
           QStringLiteral("フォルダー：") + QDir::toNativeSeparators(folder) + QStringLiteral("\r\n理由：") +
           reason + QStringLiteral("\r\n\r\n") + kPractiseAnyway;
}

enum class Access
{
    Private, // the user's own data folder: for its owner alone
    Chosen,  // a chosen folder: for its owner alone too, but for the group inside a group's folder
};

// Makes the folder and any missing parents (an existing folder keeps its permissions). 0, or the
// error that stopped it.
int makeFolder(const QString& folder, Access access)
{
    const QString clean = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString path;
    QByteArray parent = QByteArrayLiteral("/");
    for (const QString& part : clean.split(u'/', Qt::SkipEmptyParts)) {
        path += u'/' + part;
        const QByteArray native = QFile::encodeName(path);
        // A class's folder made under the teacher's group folder must admit the whole group.
        const bool forGroup = access == Access::Chosen && SharedFolder::isGroupFolder(parent);
        if (::mkdir(native.constData(), forGroup ? 0770 : 0700) == 0) {
            if (forGroup) {
                const FileDescriptor made =
                    FileDescriptor::open(native, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (made.valid())
                    SharedFolder::shareNew(made.get(), parent);
            }
        } else if (errno != EEXIST) {
            return errno;
        }
        parent = native;
    }
    return QFileInfo(clean).isDir() ? 0 : ENOTDIR;
}

// The folder made when missing, then probed.
Resolution resolved(const QString& folder, Access access)
{
    const int error = makeFolder(folder, access);
    const Probe result = error == 0 ? probe(folder) : Probe{false, reasonOf(error)};
    return {withSeparator(folder), result.writable,
            result.writable ? QString() : problemText(folder, result.reason)};
}

} // namespace

QString chosen(const QString& fromCommandLine)
{
    if (!fromCommandLine.isEmpty())
        return fromCommandLine;
    return qEnvironmentVariable(kEnvironmentVariable);
}

QString userFolder()
{
    // The generic location and a fixed name rather than AppDataLocation, which is the same folder
    // for the program but follows the executable's name: a renamed copy must find the same data.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without HOME the toolkit takes the root folder for the home folder ("//.local/share"); the
    // account's own home folder is the one meant.
    if (qEnvironmentVariableIsEmpty("HOME") && !QDir::isAbsolutePath(qEnvironmentVariable("XDG_DATA_HOME"))) {
        if (const passwd* account = ::getpwuid(::getuid()); account && account->pw_dir && *account->pw_dir)
            base = QFile::decodeName(account->pw_dir) + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(base + QStringLiteral("/kibarin"));
}

Probe probe(const QString& folder)
{
    // A folder marked read-only is not written even by the superuser, who could: the settings
    // file's writes refuse it too, so it must not be taken for the data.
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
        (info.st_mode & 0222) == 0)
        return {false, reasonOf(EACCES)};
    const QByteArray base = QFile::encodeName(withSeparator(folder)) + ".kibarin-probe-";
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray path = base + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const FileDescriptor fd = FileDescriptor::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd.valid()) {
            ::unlink(path.constData());
            return {true, {}};
        }
        if (errno != EEXIST)
            return {false, reasonOf(errno)};
    }
    return {false, reasonOf(EEXIST)};
}

Resolution resolve(const QString& programFolder, const QString& chosenFolder, const QString& userFolder)
{
    if (!chosenFolder.isEmpty())
        return resolved(QDir::cleanPath(QFileInfo(chosenFolder).absoluteFilePath()), Access::Chosen);
    if (!programFolder.isEmpty() && probe(programFolder).writable)
        return {withSeparator(programFolder), true, {}};
    return resolved(userFolder, Access::Private);
}

} // namespace DataFolder
