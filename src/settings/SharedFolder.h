#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

// A data folder that a group of accounts shares (a class's folder, group-writable and often
// setgid, 2775): what one account makes there must be usable by the next one. So a file or folder
// the program makes in a group-writable folder gets the folder's group and group read and write
// (and search, for a folder), whatever the umask says; in any other folder, such as the private
// $XDG_DATA_HOME/kibarin (0700), new files keep the modes the umask gives.
namespace SharedFolder {

// Whether the folder is writable by its group and not by everyone (a world-writable or sticky
// folder such as /tmp is nobody's group folder).
bool isGroupFolder(const QByteArray& folder);

// Gives the file or folder just made at fd, in folder, what the folder's group needs; nothing
// when the folder is not a group folder. Best effort: a group the account is not in is left out.
void shareNew(int fd, const QByteArray& folder);

// The same for a file or folder this account owns that someone else made (SQLite making the
// history, its log and shared memory), by its path, with the mode bits alsoFor besides; it leaves
// the locks this process holds on the file as they are.
void shareNewPath(const QString& path, mode_t alsoFor = 0);

} // namespace SharedFolder
