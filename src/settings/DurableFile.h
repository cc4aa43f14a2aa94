#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Whole-file reads with a size limit, and writes that survive a crash: the settings file and the
// user list are small, and the program must never leave either of them half written.
namespace DurableFile {

enum class ReadStatus
{
    Ok,
    Missing,    // no such file
    TooLarge,   // larger than the limit; nothing was read
    Unreadable, // not a regular file, or an error while reading
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;
};

// Never blocks on a special file (a pipe where the file should be) and never reads more than
// maxBytes.
ReadResult readAll(const QString& path, qsizetype maxBytes);

// Replaces the file at path with bytes, or creates it. A temporary file in the same folder is
// written, flushed to disk, given the old file's permissions and renamed over the old one, so
// after a crash at any moment the path holds either the old or the new file. Fails without
// touching the file when the file is read-only or the folder cannot be written.
bool replace(const QString& path, const QByteArray& bytes);

// Appends bytes to the file (created when missing) and flushes them to disk. A failed append is
// undone, so the file never ends in a partial line.
bool append(const QString& path, const QByteArray& bytes);

} // namespace DurableFile
