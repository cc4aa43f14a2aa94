#pragma once

#include <QString>

// Why a file of the program's own could not be read or written, told in words the user can act
// on: the file (or folder) named, and the cause.
struct FileProblem
{
    enum class Kind
    {
        None,
        Lock,              // kibarin.lock could not be taken, though the folder may be writable
        FolderNotWritable, // no new file can be made in the folder
        ReadOnly,          // the file is marked read-only
        NotRegular,        // a pipe, folder, device or socket stands at the file's name
        TooLarge,          // larger than the program reads
        OtherEncoding,     // saved in an encoding the program does not write (UTF-16)
        Unreadable,        // it exists but cannot be read
        WriteFailed,       // writing it failed (a full disk, an input/output error ...)
    };

    Kind kind = Kind::None;
    QString path;        // the file, or the folder for FolderNotWritable
    int systemError = 0; // errno where the system said why
    qint64 size = 0;     // for TooLarge: the file's size
    qint64 limit = 0;    // for TooLarge: the largest size read

    bool ok() const { return kind == Kind::None; }

    // "ファイル：…\r\n理由：…" (the folder for a folder), for a message box.
    QString text() const;
    // The cause alone.
    QString reason() const;
};
