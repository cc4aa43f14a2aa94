#pragma once

#include "settings/FileDescriptor.h"

#include <QString>

// The lock the copies sharing a data folder take around the few steps of the history that must not
// interleave: setting a damaged file aside and changing the pending journal. An flock on
// "kibarin-history.lock", so it ends with the process that held it, however it ended. Each holder
// keeps it for a rename or a small file's write, never while it waits on the history itself.
class HistoryLock
{
public:
    static const QString kFileName;

    // Waits for the lock in the folder (ending in '/').
    explicit HistoryLock(const QString& folder);
    HistoryLock(const HistoryLock&) = delete;
    HistoryLock& operator=(const HistoryLock&) = delete;

    // False when the lock file could not be made or locked; the step is then not taken.
    bool held() const { return m_held; }

private:
    FileDescriptor m_file;
    bool m_held = false;
};
