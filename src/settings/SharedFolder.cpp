#include "settings/SharedFolder.h"

#include "settings/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SharedFolder {

namespace {

bool folderInfo(const QByteArray& folder, struct stat& info)
{
    return ::stat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Writable by its group and by nobody else: a folder every account may write (world-writable, or
// sticky as /tmp) is no class's.
bool sharedByGroup(mode_t mode)
{
    return (mode & S_IWGRP) != 0 && (mode & S_IWOTH) == 0 && (mode & S_ISVTX) == 0;
}

// The mode that shares the file or folder made in parent with parent's group, with the bits alsoFor
// besides: a folder also hands the group down when parent does.
mode_t sharedMode(const struct stat& made, const struct stat& parent, mode_t alsoFor = 0)
{
    mode_t mode = (made.st_mode & 07777) | S_IRGRP | S_IWGRP | alsoFor;
    if (S_ISDIR(made.st_mode))
        mode |= S_IXGRP | (parent.st_mode & S_ISGID);
    return mode;
}

} // namespace

bool isGroupFolder(const QByteArray& folder)
{
    struct stat info
    {
    };
    return folderInfo(folder, info) && sharedByGroup(info.st_mode);
}

void shareNew(int fd, const QByteArray& folder)
{
    struct stat parent
    {
    };
    struct stat made
    {
    };
    if (!folderInfo(folder, parent) || !sharedByGroup(parent.st_mode) || ::fstat(fd, &made) != 0)
        return;
    // A setgid folder hands its group down already; otherwise the maker's own group is set.
    if (made.st_gid != parent.st_gid)
        (void)!::fchown(fd, static_cast<uid_t>(-1), parent.st_gid);
    const mode_t mode = sharedMode(made, parent);
    if (mode != (made.st_mode & 07777))
        (void)!::fchmod(fd, mode);
}

void shareNewPath(const QString& path, mode_t alsoFor)
{
    // Through an O_PATH descriptor: SQLite holds POSIX locks on the history and its shared memory,
    // and the close of an ordinary descriptor of the same file would drop every lock this process
    // holds on it (another copy would then take the shared memory for unused and start it again
    // under this one). A descriptor for the path alone leaves them, and does not follow a link.
    const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const FileDescriptor fd = FileDescriptor::open(native, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat parent
    {
    };
    struct stat made
    {
    };
    if (!fd.valid() || !folderInfo(QFile::encodeName(QFileInfo(path).absolutePath()), parent) ||
        !sharedByGroup(parent.st_mode) || ::fstat(fd.get(), &made) != 0 || made.st_uid != ::geteuid() ||
        !(S_ISREG(made.st_mode) || S_ISDIR(made.st_mode)))
        return;
    if (made.st_gid != parent.st_gid)
        (void)!::fchownat(fd.get(), "", static_cast<uid_t>(-1), parent.st_gid, AT_EMPTY_PATH);
    const mode_t mode = sharedMode(made, parent, alsoFor);
    // fchmod does not take a path descriptor; its entry in /proc/self/fd names the very file.
    if (mode != (made.st_mode & 07777))
        (void)!::chmod(QByteArray("/proc/self/fd/" + QByteArray::number(fd.get())).constData(), mode);
}

} // namespace SharedFolder
