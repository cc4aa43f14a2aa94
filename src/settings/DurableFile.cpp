#include "settings/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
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
    // a file marked read-only is still meant to stay as it is.
    return (info.st_mode & 0222) == 0 || ::access(path.constData(), W_OK) != 0;
}

bool syncFolder(const QByteArray& folder)
{
    const Descriptor fd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.valid() && ::fsync(fd.get()) == 0;
}

} // namespace

namespace DurableFile {

ReadResult readAll(const QString& path, qsizetype maxBytes)
{
    ReadResult result;
    if (path.isEmpty())
        return result;
    const QByteArray native = nativePath(path);
    // O_NONBLOCK: opening a pipe without a writer would otherwise wait for ever.
    Descriptor fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        result.status = errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
        return result;
    }
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.status = ReadStatus::Unreadable;
        return result;
    }
    if (info.st_size > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }

    // The file may grow while it is read; one byte more than the limit tells that it did.
    QByteArray bytes(static_cast<qsizetype>(info.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maxBytes) {
                result.status = ReadStatus::TooLarge;
                return result;
            }
            bytes.resize(std::min(maxBytes + 1, bytes.size() * 2));
        }
        const ssize_t got =
            ::read(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            result.status = ReadStatus::Unreadable;
            return result;
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > maxBytes) {
        result.status = ReadStatus::TooLarge;
        return result;
    }
    bytes.truncate(filled);
    result.status = ReadStatus::Ok;
    result.bytes = std::move(bytes);
    return result;
}

bool replace(const QString& path, const QByteArray& bytes)
{
    if (path.isEmpty())
        return false;
    // A link keeps pointing at the file: the target is what gets replaced.
    QString target = path;
    const QFileInfo linkInfo(path);
    if (linkInfo.isSymLink()) {
        target = linkInfo.symLinkTarget();
        if (target.isEmpty())
            return false;
    }
    const QByteArray native = nativePath(target);

    struct stat old
    {
    };
    const bool exists = ::stat(native.constData(), &old) == 0;
    if (exists && (!S_ISREG(old.st_mode) || isReadOnly(native, old)))
        return false;
    if (!exists && errno != ENOENT)
        return false;

    const QFileInfo targetInfo(target);
    const QByteArray folder = nativePath(targetInfo.absolutePath());
    const QByteArray base = nativePath(targetInfo.fileName());

    QByteArray temporary;
    Descriptor fd(-1);
    for (int attempt = 0; attempt < 16 && !fd.valid(); ++attempt) {
        temporary =
            folder + "/." + base + ".new-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        // A new file gets the usual permissions through the umask; an old file's are copied below.
        fd.reset(
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666));
        if (!fd.valid() && errno != EEXIST)
            return false;
    }
    if (!fd.valid())
        return false;

    bool ok = writeFully(fd.get(), bytes.constData(), bytes.size());
    if (ok && exists) {
        ok = ::fchmod(fd.get(), old.st_mode & 07777) == 0;
        // Only the superuser can hand the file back to its owner; for anyone else it is theirs already.
        if (ok && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)!::fchown(fd.get(), old.st_uid, old.st_gid);
    }
    ok = ok && ::fsync(fd.get()) == 0;
    ok = fd.close() && ok;
    ok = ok && ::rename(temporary.constData(), native.constData()) == 0;
    if (!ok) {
        ::unlink(temporary.constData());
        return false;
    }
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
