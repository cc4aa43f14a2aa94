#pragma once

#include <QString>

// The small QSettings files of the program's own (the options, the report window's size).
// QSettings opens and reads a file itself, blocking and without a limit, so it is handed only a
// regular file of a fitting size, checked through the reader every other file goes through.
namespace OwnSettingsFile {

// A few options take a few dozen bytes.
inline constexpr qsizetype kLimit = 64 * 1024;

// An existing regular file within the limit.
bool canRead(const QString& path);
// That, or no file yet, so a new one can be made.
bool canWrite(const QString& path);

} // namespace OwnSettingsFile
