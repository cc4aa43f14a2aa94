#pragma once

#include <QByteArray>

#include <sys/types.h>

// An open file of the system's own, closed on every way out of a scope. The calls that a signal
// can interrupt (open, flock, read, write) are tried again when it does, so an interrupted call is
// never taken for a failure; close is not, since the descriptor is gone whatever it reports.
class FileDescriptor
{
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { close(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // errno tells why an invalid descriptor came back.
    static FileDescriptor open(const QByteArray& path, int flags, mode_t mode = 0);

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // The descriptor, no longer closed by this object.
    int release();
    void reset(int fd = -1);
    // False when the system reported an error on closing (a write-back that failed).
    bool close();

    // An exclusive flock, waiting for it (or not, with wait false); errno tells why it failed.
    bool lockExclusive(bool wait = true) const;
    // All of size bytes, or false.
    bool writeFully(const char* data, qsizetype size) const;

private:
    int m_fd = -1;
};
