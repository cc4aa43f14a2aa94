#include "settings/DurableFile.h"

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

// Closes a descriptor on every way out of a function.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    void reset(int fd)
    {
        close();
        m_fd = fd;
    }
    int get() const { return m_fd; }
    void release() { m_fd = -1; }
    bool valid() const { return m_fd >= 0; }
    bool close()
    {
        if (m_fd < 0)
            return true;
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0;
    }

private:
    int m_fd = -1;
};

QByteArray nativePath(const QString& path)
{
    return QFile::encodeName(path);
}

bool writeFully(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

bool isReadOnly(const QByteArray& path, const struct stat& info)
{
    // The permission bits are looked at as well as access(): the superuser may write anything, but
    // a file or folder marked read-only is still meant to stay as it is. Both the file and its
    // folder are judged this way, so for the superuser a folder without write permission stops a
    // replacement just as a file without write permission does.
    return (info.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0;
}

bool folderIsReadOnly(const QByteArray& folder)
{
    struct stat info
    {
    };
    return ::stat(folder.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || isReadOnly(folder, info);
}

bool syncFolder(const QByteArray& folder)
{
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
void removeStale(const QByteArray& folder, const QByteArray& base)
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const QByteArray prefix = temporaryPrefix(base);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryName(name, prefix))
            continue;
        const QByteArray path = folder + '/' + name;
        const Descriptor fd(
            ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        struct stat opened
        {
        };
        struct stat named
        {
        };
        if (!fd.valid() || ::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode))
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue; // a live writer holds it
        if (::lstat(path.constData(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            ::unlink(path.constData());
    }
    ::closedir(dir);
}

// Creates a new temporary file for base in folder and locks it (see removeStale).
int createLockedTemporary(const QByteArray& folder, const QByteArray& base, mode_t mode, QByteArray& path)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        path = folder + '/' + temporaryPrefix(base) +
               QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        Descriptor fd(::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!fd.valid()) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        bool locked = false;
        while (!(locked = ::flock(fd.get(), LOCK_EX) == 0) && errno == EINTR) {
        }
        struct stat info
        {
        };
        if (!locked || ::fstat(fd.get(), &info) != 0) {
            ::unlink(path.constData());
            return -1;
        }
        if (info.st_nlink == 0)
            continue; // a cleaner took it for a stale one in the moment before the lock
        const int result = fd.get();
        fd.release();
        return result;
    }
    return -1;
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

bool replace(const QString& path, const QByteArray& bytes)
{
    return replaceWith(path, [&bytes](const Writer& write) { return write(bytes); });
}

bool replaceWith(const QString& path, const std::function<bool(const Writer& write)>& produce)
{
    if (path.isEmpty())
        return false;
    // A link keeps pointing at the file: the end of the chain is what gets replaced.
    const QByteArray native = finalTarget(nativePath(QFileInfo(path).absoluteFilePath()));
    if (native.isEmpty())
        return false;

    struct stat old
    {
    };
    const bool exists = ::stat(native.constData(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || isReadOnly(native, old)))
        return false;
    if (!exists && errno != ENOENT)
        return false;

    const QByteArray folder = folderOf(native);
    const QByteArray base = fileNameOf(native);
    if (folderIsReadOnly(folder))
        return false;
    removeStale(folder, base);

    QByteArray temporary;
    // A new file gets the usual permissions through the umask; an old file's are copied below.
    Descriptor fd(createLockedTemporary(folder, base, exists ? 0600 : 0666, temporary));
    if (!fd.valid())
        return false;

    const int out = fd.get();
    bool ok = produce([out](QByteArrayView bytes) { return writeFully(out, bytes.data(), bytes.size()); });
    if (ok && exists) {
        ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
        // Only the superuser can hand the file back to its owner; for anyone else it is theirs already.
        if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)!::fchown(fd.get(), old.st_uid, old.st_gid);
    }
    ok = ok && ::fsync(fd.get()) == 0;
    // The lock is held until the rename is done: closing the file releases it. Once renamed, the
    // file is in place, its bytes already flushed by fsync, whatever closing it reports.
    ok = ok && ::rename(temporary.constData(), native.constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    fd.close();
    if (!ok)
        return false;
    // The new file is in place from here on; a folder that cannot be synced only weakens the
    // guarantee after a power loss, it does not undo the write.
    syncFolder(folder);
    return true;
}

bool append(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    const QByteArray native = nativePath(path);
    const bool existed = ::access(native.constData(), F_OK) == 0;
    // A new file is refused in a read-only folder even for the superuser, as replace() does.
    if (!existed && folderIsReadOnly(nativePath(QFileInfo(path).absolutePath())))
        return false;
    Descriptor fd(::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.valid())
        return false;
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0)
        return false;
    const off_t oldSize = info.st_size;
    if (!writeFully(fd.get(), bytes.constData(), bytes.size()) || ::fsync(fd.get()) != 0) {
        (void)!::ftruncate(fd.get(), oldSize);
        return false;
    }
    if (!fd.close())
        return false;
    if (!existed)
        syncFolder(nativePath(QFileInfo(path).absolutePath()));
    return true;
}

} // namespace DurableFile
