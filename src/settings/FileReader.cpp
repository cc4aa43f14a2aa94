#include "settings/FileReader.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

FileReader::Result failure(FileReader::Status status)
{
    return {status, {}};
}

// Opens the path for reading when it is a regular file; info is filled in on success.
// O_NONBLOCK: opening a pipe without a writer would otherwise wait for ever. It changes nothing
// for a regular file, and every other kind is refused before a single byte is read.
FileReader::Status openRegular(const QString& path, Descriptor& fd, struct stat& info)
{
    if (path.isEmpty())
        return FileReader::Status::Missing;
    const QByteArray native = QFile::encodeName(path);
    fd.reset(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileReader::Status::Missing;
        return errno == ENXIO ? FileReader::Status::NotRegular : FileReader::Status::Unreadable;
    }
    if (::fstat(fd.get(), &info) != 0)
        return FileReader::Status::Unreadable;
    return S_ISREG(info.st_mode) ? FileReader::Status::Ok : FileReader::Status::NotRegular;
}

// Reads up to limit + 1 bytes from the descriptor's position; one byte more than the limit tells
// that the file grew past it while it was read.
FileReader::Result readFrom(int fd, qsizetype expected, qsizetype limit)
{
    QByteArray bytes(std::min(expected, limit) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit)
                return failure(FileReader::Status::TooLarge);
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(FileReader::Status::Unreadable);
        }
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit)
        return failure(FileReader::Status::TooLarge);
    bytes.truncate(filled);
    return {FileReader::Status::Ok, std::move(bytes)};
}

} // namespace

namespace FileReader {

Result read(const QString& path, qsizetype maxBytes)
{
    Descriptor fd(-1);
    struct stat info
    {
    };
    if (const Status status = openRegular(path, fd, info); status != Status::Ok)
        return failure(status);
    if (info.st_size > maxBytes)
        return failure(Status::TooLarge);
    return readFrom(fd.get(), static_cast<qsizetype>(info.st_size), maxBytes);
}

Result readTail(const QString& path, qsizetype count)
{
    Descriptor fd(-1);
    struct stat info
    {
    };
    if (const Status status = openRegular(path, fd, info); status != Status::Ok)
        return failure(status);
    const off_t start = std::max<off_t>(0, info.st_size - static_cast<off_t>(count));
    QByteArray bytes(static_cast<qsizetype>(info.st_size - start), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got =
            ::pread(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled),
                    start + static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(Status::Unreadable);
        if (got == 0)
            break; // shrunk in the meantime
        filled += got;
    }
    bytes.truncate(filled);
    return {Status::Ok, std::move(bytes)};
}

} // namespace FileReader
