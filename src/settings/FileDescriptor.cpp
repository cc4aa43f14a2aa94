/*
 * Gives each system descriptor a single owner: a move empties the source to -1, and a negative
 * number makes close() do nothing, so no descriptor is closed twice. Failures come back as an
 * invalid object or false with the cause in errno, to be read before another call changes it.
 */
#include "settings/FileDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

FileDescriptor FileDescriptor::open(const QByteArray& path, int flags, mode_t mode)
{
    for (;;) {
        const int fd = ::open(path.constData(), flags, mode);
        if (fd >= 0 || errno != EINTR)
            return FileDescriptor(fd);
    }
}

int FileDescriptor::release()
{
    return std::exchange(m_fd, -1);
}

void FileDescriptor::reset(int fd)
{
    // The old descriptor goes first, so fd must not be the one already held.
    close();
    m_fd = fd;
}

bool FileDescriptor::close()
{
    if (m_fd < 0)
        return true;
    // Linux frees the descriptor even when close is interrupted: trying again could close a
    // descriptor another thread has just been given.
    const int result = ::close(std::exchange(m_fd, -1));
    return result == 0 || errno == EINTR;
}

bool FileDescriptor::lockExclusive(bool wait) const
{
    const int operation = wait ? LOCK_EX : LOCK_EX | LOCK_NB;
    for (;;) {
        if (::flock(m_fd, operation) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

bool FileDescriptor::writeFully(const char* data, qsizetype size) const
{
    while (size > 0) {
        const ssize_t written = ::write(m_fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write of nothing sets no errno; without this exit the loop could spin for ever.
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        // A short write is carried on: 4 of 10 bytes written leaves 6, from byte 4.
        data += written;
        size -= written;
    }
    return true;
}
