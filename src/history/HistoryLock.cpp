#include "history/HistoryLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const QString HistoryLock::kFileName = QStringLiteral("kibarin-history.lock");

HistoryLock::HistoryLock(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + kFileName);
    // Open for writing where it can be: an exclusive lock over NFS needs it. O_NONBLOCK: a pipe at
    // that path must not hold the program up.
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (m_fd < 0)
        m_fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        // No locking on this file system: the steps are taken as a single copy would.
        m_held = errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
        return;
    }
    m_held = true;
}

HistoryLock::~HistoryLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}
