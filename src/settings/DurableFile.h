#pragma once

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

// Hands each piece of the new file to the file being written, so a long file need not be held in memory.
using Writer = std::function<bool(QByteArrayView bytes)>;
// Replaces the file as replace() does, with what produce hands to write. When produce returns
// false (a failed piece, or the writing given up) the file is left as it was and no
// temporary file stays.
bool replaceWith(const QString& path, const std::function<bool(const Writer& write)>& produce);

// Removes the temporary files of earlier replacements of path whose writers are gone (a crash
// or a kill); a temporary file still being written is left alone.
void removeStaleTemporaries(const QString& path);

// Appends bytes to the file (created when missing) and flushes them to disk. A failed append is
// undone, so the file never ends in a partial line.
bool append(const QString& path, const QByteArray& bytes);

} // namespace DurableFile
