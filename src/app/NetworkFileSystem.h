#pragma once

#include <QString>

#include <functional>

// Whether a folder lies on a network file system, as the system's statfs tells. The practice
// history is an SQLite file, whose locking network file systems break (and whose write-ahead log
// does not work there at all): kept on one, it may be damaged when several PCs write it.
namespace NetworkFileSystem {

// The network file system of a statfs magic number ("NFS", "SMB/CIFS" ...), or empty for a local
// one. fuseType is the mount's type for a FUSE mount ("fuse.sshfs"), which alone tells there.
QString nameOf(qint64 magic, const QString& fuseType = {});

// The network file system the folder lies on, or empty when it is local or cannot be told.
QString of(const QString& folder);

// Asks which network file system a folder lies on: of() above, or a stand-in in tests.
using Probe = std::function<QString(const QString& folder)>;

// The warning for a history kept in folder: the file system named and the safer choices (a
// history on a server, or a data folder on this PC's own disk); empty when the folder is local.
// Nothing is moved: the history is used where it is.
QString historyWarning(const QString& folder, const Probe& probe);

} // namespace NetworkFileSystem
