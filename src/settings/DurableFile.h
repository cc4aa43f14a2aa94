#pragma once

#include "settings/FileProblem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>

// Writes that survive a crash: the program must never leave the settings file or the user list
// half written. Reads go through FileReader.
namespace DurableFile {

// Replaces the file at path with bytes, or creates it. A temporary file in the same folder is
// written, flushed to disk, given the old file's permissions and renamed over the old one, so
// after a crash at any moment the path holds either the old or the new file. A link, or a chain
// of links, is followed to its end, and that file is replaced. Fails without touching the file
// when the file or its folder is read-only (by its permission bits, for the superuser too) or
// cannot be written. Temporary files that writers killed before left behind are removed first.
bool replace(const QString& path, const QByteArray& bytes);
// The same, saying why it failed: the file or folder and the cause. A new file made in a
// group-writable folder is the folder group's to write too (SharedFolder).
FileProblem replaceFile(const QString& path, const QByteArray& bytes);

// What would stop a replacement or an append now, without writing: the file read-only, something
// else at its name, or a folder where no new file can be made.
FileProblem writeProblem(const QString& path);

// Hands each piece of the new file to the file being written, so a long file need not be held in memory.
using Writer = std::function<bool(QByteArrayView bytes)>;
// Replaces the file as replace() does, with what produce hands to write. When produce returns
// false (a failed piece, or the writing given up) the file is left as it was and no
// temporary file stays.
bool replaceWith(const QString& path, const std::function<bool(const Writer& write)>& produce);
FileProblem replaceFileWith(const QString& path, const std::function<bool(const Writer& write)>& produce);

// Removes the temporary files of earlier replacements of path whose writers are gone (a crash
// or a kill); a temporary file still being written is left alone.
void removeStaleTemporaries(const QString& path);
// The same for every file replaced in the folder (the settings file, the word list ...).
void removeStaleTemporariesIn(const QString& folder);

// Appends bytes to the file (created when missing) and flushes them to disk. A failed append is
// undone, so the file never ends in a partial line.
bool append(const QString& path, const QByteArray& bytes);
FileProblem appendFile(const QString& path, const QByteArray& bytes);

} // namespace DurableFile
