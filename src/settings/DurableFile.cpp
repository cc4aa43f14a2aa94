#include "settings/DurableFile.h"

#include "settings/FileDescriptor.h"
#include "settings/SharedFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <climits>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool isReadOnly(const QByteArray& path, const struct stat& info)
{
    // The permission bits are looked at as well as access(): the superuser may write anything, but
    // a file or folder marked read-only is still meant to stay as it is. Both the file and its
    // folder are judged this way, so for the superuser a folder without write permission stops a
    // replacement just as a file without write permission does.
    return (info.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0;
}

bool syncFolder(const QByteArray& folder)
{
    const FileDescriptor fd = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd.valid() && ::fsync(fd.get()) == 0;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray fileNameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file a chain of symbolic links ends at, which need not exist yet; empty when the chain
// does not end (a loop) or a link cannot be read. Replacing a link in the middle of the chain
// would cut it off from the file it stands for.
QByteArray finalTarget(QByteArray path)
{
    constexpr int kMostLinks = 40; // as the system itself follows
    for (int hop = 0; hop <= kMostLinks; ++hop) {
        struct stat info
        {
        };
        if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t size = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
        if (size <= 0 || size >= target.size())
            return {};
        target.truncate(size);
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    return {};
}

// The names of the temporary files replace() makes for the file base: "." base ".new-" and a
// random number in base 36. Nothing else in the folder is ever taken for one.
QByteArray temporaryPrefix(const QByteArray& base)
{
    return '.' + base + ".new-";
}

bool isTemporaryName(const QByteArray& name, const QByteArray& prefix)
{
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    for (qsizetype i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// A temporary file of any file replace() wrote in the folder: "." base ".new-" and base 36.
bool isAnyTemporaryName(const QByteArray& name)
{
    const qsizetype marker = name.lastIndexOf(".new-");
    return name.startsWith('.') && marker > 1 && isTemporaryName(name, name.first(marker + 5));
}

// A temporary file is removed only when nobody is writing it, which its lock proves:
// - a writer takes an exclusive flock on its temporary file right after creating it and holds
//   it until the file has been renamed over the target (or removed), and the system drops the
//   lock the moment the writer dies, however it dies;
// - the cleaner removes a file only while it holds that lock itself (taken without waiting), and
//   only when the name still leads to the file it locked;
// - a writer that got its lock only after a cleaner had removed its new file sees the file
//   without a name (no links left) and starts over with a new one.
// So a cleaner never removes a file that a live writer will still rename, and a writer never
// renames a file that a cleaner removed.
template <typename IsTemporary> void removeStaleWhere(const QByteArray& folder, IsTemporary isTemporary)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporary(name))
            continue;
        const QByteArray path = folder + '/' + name;
        const FileDescriptor fd =
            FileDescriptor::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        if (!fd.lockExclusive(false))
            continue; // a live writer holds it
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

void removeStale(const QByteArray& folder, const QByteArray& base)
{
    const QByteArray prefix = temporaryPrefix(base);
    removeStaleWhere(folder, [&](const QByteArray& name) { return isTemporaryName(name, prefix); });
}

// Creates a new temporary file for base in folder and locks it (see removeStale); errno tells why
// it could not.
FileDescriptor createLockedTemporary(const QByteArray& folder, const QByteArray& base, mode_t mode,
                                     QByteArray& path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = folder + '/' + temporaryPrefix(base) +
               QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        FileDescriptor fd = FileDescriptor::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return {};
        }
        struct stat info
        {
        };
        if (!fd.lockExclusive() || ::fstat(fd.get(), &info) != 0) {
            const int error = errno;
            ::unlink(path.constData());
            errno = error;
            return {};
        }
        if (info.st_nlink == 0)
            continue; // a cleaner took it for a stale one in the moment before the lock
        return fd;
    }
    errno = EEXIST;
    return {};
}

// A temporary file without a name, in the folder: whatever ends the writer before the rename (a
// return, an exception, a kill), nothing is left behind. Invalid where the file system or the
// system has no such files (the named temporary file is used there).
FileDescriptor createUnnamedTemporary(const QByteArray& folder, mode_t mode)
{
#ifdef O_TMPFILE
    // Named later through /proc, which must be there.
    if (::access("/proc/self/fd", X_OK) != 0)
        return {};
    FileDescriptor fd = FileDescriptor::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd.valid() && fd.lockExclusive())
        return fd;
#else
    (void)folder;
    (void)mode;
#endif
    return {};
}

// Gives the unnamed file a temporary name (see removeStale: it is locked already), to be renamed
// over the target at once.
bool nameTemporary(const FileDescriptor& fd, const QByteArray& folder, const QByteArray& base,
                   QByteArray& path)
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = folder + '/' + temporaryPrefix(base) +
               QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

FileProblem problem(FileProblem::Kind kind, const QByteArray& path, int error = 0)
{
    FileProblem result;
    result.kind = kind;
    result.path = QFile::decodeName(path);
    result.systemError = error;
    return result;
}

// Why a file that exists cannot be replaced or appended to, or none.
FileProblem problemOfExisting(const QByteArray& path, const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return problem(FileProblem::Kind::NotRegular, path);
    if ((info.st_mode & 0222) == 0)
        return problem(FileProblem::Kind::ReadOnly, path);
    if (::access(path.constData(), W_OK) != 0)
        return problem(FileProblem::Kind::ReadOnly, path, errno);
    return {};
}

// Why no new file can be made in the folder, or none.
FileProblem problemOfFolder(const QByteArray& folder)
{
    struct stat info
    {
    };
    if (::stat(folder.constData(), &info) != 0)
        return problem(FileProblem::Kind::FolderNotWritable, folder, errno);
    if (!S_ISDIR(info.st_mode))
        return problem(FileProblem::Kind::FolderNotWritable, folder, ENOTDIR);
    if (isReadOnly(folder, info))
        return problem(FileProblem::Kind::FolderNotWritable, folder, EACCES);
    return {};
}

} // namespace

namespace DurableFile {

void removeStaleTemporaries(const QString& path)
{
    if (path.isEmpty())
        return;
    const QByteArray target = finalTarget(nativePath(QFileInfo(path).absoluteFilePath()));
    if (!target.isEmpty())
        removeStale(folderOf(target), fileNameOf(target));
}

void removeStaleTemporariesIn(const QString& folder)
{
    if (!folder.isEmpty())
        removeStaleWhere(nativePath(QFileInfo(folder).absoluteFilePath()), isAnyTemporaryName);
}

bool replace(const QString& path, const QByteArray& bytes)
{
    return replaceFile(path, bytes).ok();
}

FileProblem writeProblem(const QString& path)
{
    if (path.isEmpty())
        return problem(FileProblem::Kind::WriteFailed, {}, ENOENT);
    const QByteArray native = finalTarget(nativePath(QFileInfo(path).absoluteFilePath()));
    if (native.isEmpty())
        return problem(FileProblem::Kind::NotRegular, nativePath(path), ELOOP);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) == 0) {
        if (FileProblem refused = problemOfExisting(native, info); !refused.ok())
            return refused;
    } else if (errno != ENOENT) {
        return problem(FileProblem::Kind::Unreadable, native, errno);
    }
    return problemOfFolder(folderOf(native));
}

FileProblem replaceFile(const QString& path, const QByteArray& bytes)
{
    return replaceFileWith(path, [&bytes](const Writer& write) { return write(bytes); });
}

bool replaceWith(const QString& path, const std::function<bool(const Writer& write)>& produce)
{
    return replaceFileWith(path, produce).ok();
}

FileProblem replaceFileWith(const QString& path, const std::function<bool(const Writer& write)>& produce)
{
    if (path.isEmpty())
        return problem(FileProblem::Kind::WriteFailed, {}, ENOENT);
    // A link keeps pointing at the file: the end of the chain is what gets replaced.
    const QByteArray native = finalTarget(nativePath(QFileInfo(path).absoluteFilePath()));
    if (native.isEmpty())
        return problem(FileProblem::Kind::NotRegular, nativePath(path), ELOOP);

    struct stat old
    {
    };
    const bool exists = ::stat(native.constData(), &old) == 0;
    if (!exists && errno != ENOENT)
        return problem(FileProblem::Kind::Unreadable, native, errno);
    if (exists) {
        if (FileProblem refused = problemOfExisting(native, old); !refused.ok())
            return refused;
    }

    const QByteArray folder = folderOf(native);
    const QByteArray base = fileNameOf(native);
    if (FileProblem refused = problemOfFolder(folder); !refused.ok())
        return refused;
    removeStale(folder, base);

    QByteArray temporary;
    // A new file gets the usual permissions through the umask (and its group's in a group
    // folder); an old file's are copied below. The file has a name only once it is written.
    FileDescriptor fd = createUnnamedTemporary(folder, exists ? 0600 : 0666);
    const bool unnamed = fd.valid();
    if (!unnamed)
        fd = createLockedTemporary(folder, base, exists ? 0600 : 0666, temporary);
    if (!fd.valid())
        return problem(FileProblem::Kind::FolderNotWritable, folder, errno);

    int error = 0;
    bool ok = produce([&fd](QByteArrayView bytes) { return fd.writeFully(bytes.data(), bytes.size()); });
    if (ok && exists) {
        ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
        // Only the superuser can hand the file back to its owner; another account of a shared
        // folder keeps at least its group, so the group can go on writing it.
        if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) &&
            ::fchown(fd.get(), old.st_uid, old.st_gid) != 0)
            (void)!::fchown(fd.get(), static_cast<uid_t>(-1), old.st_gid);
    } else if (ok) {
        SharedFolder::shareNew(fd.get(), folder);
    }
    ok = ok && ::fsync(fd.get()) == 0;
    ok = ok && (!unnamed || nameTemporary(fd, folder, base, temporary));
    // The lock is held until the rename is done: closing the file releases it. Once renamed, the
    // file is in place, its bytes already flushed by fsync, whatever closing it reports.
    ok = ok && ::rename(temporary.constData(), native.constData()) == 0;
    if (!ok) {
        error = errno;
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
    }
    fd.close();
    if (!ok)
        return problem(FileProblem::Kind::WriteFailed, native, error);
    // The new file is in place from here on; a folder that cannot be synced only weakens the
    // guarantee after a power loss, it does not undo the write.
    syncFolder(folder);
    return {};
}

bool append(const QString& path, const QByteArray& bytes)
{
    return appendFile(path, bytes).ok();
}

FileProblem appendFile(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return problem(FileProblem::Kind::WriteFailed, {}, ENOENT);
    const QByteArray native = nativePath(path);
    const QByteArray folder = nativePath(QFileInfo(path).absolutePath());
    struct stat info
    {
    };
    const bool existed = ::stat(native.constData(), &info) == 0;
    if (existed) {
        if (FileProblem refused = problemOfExisting(native, info); !refused.ok())
            return refused;
    } else if (FileProblem refused = problemOfFolder(folder); !refused.ok()) {
        // A new file is refused in a read-only folder even for the superuser, as replace() does.
        return refused;
    }
    FileDescriptor fd =
        FileDescriptor::open(native, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (!fd.valid()) {
        const int error = errno;
        if (error == ENXIO || error == EISDIR)
            return problem(FileProblem::Kind::NotRegular, native);
        return problem(existed ? FileProblem::Kind::ReadOnly : FileProblem::Kind::FolderNotWritable,
                       existed ? native : folder, error);
    }
    if (::fstat(fd.get(), &info) != 0)
        return problem(FileProblem::Kind::Unreadable, native, errno);
    if (FileProblem refused = problemOfExisting(native, info); !refused.ok())
        return refused;
    if (!existed)
        SharedFolder::shareNew(fd.get(), folder);
    const off_t oldSize = info.st_size;
    if (!fd.writeFully(bytes.constData(), bytes.size()) || ::fsync(fd.get()) != 0) {
        const int error = errno;
        (void)!::ftruncate(fd.get(), oldSize);
        return problem(FileProblem::Kind::WriteFailed, native, error);
    }
    if (!fd.close())
        return problem(FileProblem::Kind::WriteFailed, native, errno);
    if (!existed)
        syncFolder(folder);
    return {};
}

} // namespace DurableFile
