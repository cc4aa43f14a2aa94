/*
 * Reads whole files, tails or heads into memory with a bound on the size. Each entry point first
 * goes through openRegular(), which opens the path and checks the open descriptor, then reads
 * until the wanted bytes or the end of the file arrive. The size from fstat is only a starting
 * point, as another process may change the file meanwhile: read() grows its buffer up to the
 * limit, while readTail() and readHead() keep to the size first seen and accept fewer bytes.
 */
#include "settings/FileReader.h"

#include "settings/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileReader::Result failure(FileReader::Status status, int error = 0)
{
    return {status, {}, error};
}

// Opens the path for reading when it is a regular file; info is filled in on success.
// O_NONBLOCK: opening a pipe without a writer would otherwise wait for ever. It changes nothing
// for a regular file, and every other kind is refused before a single byte is read.
FileReader::Status openRegular(const QString& path, FileDescriptor& fd, struct stat& info, int& error)
{
    if (path.isEmpty())
        return FileReader::Status::Missing;
    const QByteArray native = QFile::encodeName(path);
    fd = FileDescriptor::open(native, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (!fd.valid()) {
        error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        if (errno == ENOENT || errno == ENOTDIR)
            return FileReader::Status::Missing;
        // ENXIO is what Linux reports for opening a socket, which never yields a descriptor to
        // fstat.
        return errno == ENXIO ? FileReader::Status::NotRegular : FileReader::Status::Unreadable;
    }
    if (::fstat(fd.get(), &info) != 0) {
        error = errno;
        return FileReader::Status::Unreadable;
    }
    // The check is made on the open descriptor, not the path, so the file checked is the file read
    // even if the name is replaced in between.
    return S_ISREG(info.st_mode) ? FileReader::Status::Ok : FileReader::Status::NotRegular;
}

// Reads up to limit + 1 bytes from the descriptor's position; one byte more than the limit tells
// that the file grew past it while it was read.
FileReader::Result readFrom(int fd, qsizetype expected, qsizetype limit)
{
    // The spare byte leaves room for the read that returns 0 at the end, so a file of unchanged
    // size needs no second allocation.
    QByteArray bytes(std::min(expected, limit) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > limit)
                return failure(FileReader::Status::TooLarge);
            // Doubling stops at limit + 1. With a limit of 1000 and 100 bytes expected, the buffer
            // goes 101, 202, 404, 808, 1001; once 1001 bytes are filled, the file is refused.
            bytes.resize(std::min(limit + 1, bytes.size() * 2));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return failure(FileReader::Status::Unreadable, errno);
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
    FileDescriptor fd;
    struct stat info
    {
    };
    int error = 0;
    if (const Status status = openRegular(path, fd, info, error); status != Status::Ok)
        return failure(status, error);
    // Refused before any allocation, and with the size filled in; a file that outgrows the limit
    // during the read is refused without one.
    if (info.st_size > maxBytes) {
        Result tooLarge = failure(Status::TooLarge);
        tooLarge.size = info.st_size;
        return tooLarge;
    }
    return readFrom(fd.get(), static_cast<qsizetype>(info.st_size), maxBytes);
}

Result readTail(const QString& path, qsizetype count)
{
    FileDescriptor fd;
    struct stat info
    {
    };
    int error = 0;
    if (const Status status = openRegular(path, fd, info, error); status != Status::Ok)
        return failure(status, error);
    // A file of 10 bytes and a count of 4 start at 6; a count of 20 gives a negative start, raised
    // to 0 for the whole file.
    const off_t start = std::max<off_t>(0, info.st_size - static_cast<off_t>(count));
    QByteArray bytes(static_cast<qsizetype>(info.st_size - start), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        // pread takes its own offset, so the descriptor needs no seek and each retry continues at
        // start + filled.
        const ssize_t got =
            ::pread(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled),
                    start + static_cast<off_t>(filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(Status::Unreadable, errno);
        if (got == 0)
            break; // shrunk in the meantime
        filled += got;
    }
    // The buffer was made uninitialized, so what no read filled must be cut off.
    bytes.truncate(filled);
    return {Status::Ok, std::move(bytes)};
}

Result readHead(const QString& path, qsizetype count, qsizetype maxBytes)
{
    FileDescriptor fd;
    struct stat info
    {
    };
    int error = 0;
    if (const Status status = openRegular(path, fd, info, error); status != Status::Ok)
        return failure(status, error);
    // The limit applies to the whole file, however small count is.
    if (info.st_size > maxBytes) {
        Result tooLarge = failure(Status::TooLarge);
        tooLarge.size = info.st_size;
        return tooLarge;
    }
    // Never larger than the file, so a large count allocates no more than maxBytes.
    QByteArray bytes(std::min<qsizetype>(count, static_cast<qsizetype>(info.st_size)), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got =
            ::read(fd.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return failure(Status::Unreadable, errno);
        if (got == 0)
            break; // shrunk in the meantime
        filled += got;
    }
    bytes.truncate(filled);
    return {Status::Ok, std::move(bytes)};
}

} // namespace FileReader
