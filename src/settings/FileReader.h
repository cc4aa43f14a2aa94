#pragma once

#include <QByteArray>
#include <QString>

// The one way the program reads a file: the settings file, the user list, the word lists, the
// help set and its pages, the pictures. Each of them is small, and any of them may have been
// replaced by something else in a damaged or hand-made program folder: a pipe, a device, a link
// to /dev/zero, a huge file. A read never blocks on such a file and never reads more than the
// limit that fits the file; the result says why it gave nothing.
namespace FileReader {

enum class Status
{
    Ok,
    Missing,    // no such file
    TooLarge,   // larger than the limit; nothing was read
    NotRegular, // a folder, pipe, device or socket; it was not read
    Unreadable, // no permission, or an error while reading
};

struct Result
{
    Status status = Status::Missing;
    QByteArray bytes;    // empty unless Ok
    int systemError = 0; // errno, for Unreadable
    qint64 size = 0;     // the file's size, for TooLarge when it was known before reading

    bool ok() const { return status == Status::Ok; }
};

// Limits that fit each kind of file, far above what the program's own files hold.
inline constexpr qsizetype kWordListLimit = 4 * 1024 * 1024;
inline constexpr qsizetype kHelpLimit = 4 * 1024 * 1024;
inline constexpr qsizetype kPictureLimit = 16 * 1024 * 1024;

// The whole file, when it is a regular file of at most maxBytes.
Result read(const QString& path, qsizetype maxBytes);

// The file's last count bytes (all of it when shorter), on the same terms as read().
Result readTail(const QString& path, qsizetype count);

// The file's first count bytes, when it is a regular file of at most maxBytes (TooLarge otherwise,
// with its size), without reading the rest.
Result readHead(const QString& path, qsizetype count, qsizetype maxBytes);

} // namespace FileReader
