#include "history/HistoryLock.h"

#include "settings/SharedFolder.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

const QString HistoryLock::kFileName = QStringLiteral("kibarin-history.lock");

HistoryLock::HistoryLock(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    const QByteArray path = QFile::encodeName(folder + kFileName);
    const bool existed = ::access(path.constData(), F_OK) == 0;
    // Open for writing where it can be: an exclusive lock over NFS needs it. O_NONBLOCK: a pipe at
    // that path must not hold the program up.
    m_file = FileDescriptor::open(path, O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (!m_file.valid())
        m_file = FileDescriptor::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (!m_file.valid())
        return;
    if (!existed)
        SharedFolder::shareNew(m_file.get(), native);
    // No locking on this file system: the steps are taken as a single copy would.
    m_held = m_file.lockExclusive() || errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS;
}
