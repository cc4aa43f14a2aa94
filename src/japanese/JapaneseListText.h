#pragma once

#include "japanese/JapaneseList.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The registered list (登録日本語) as its editor holds it: every line of the file that says
// something is an entry, kept even when the drill would leave it out, and every line the editor
// did not change is written back byte for byte: the byte order mark, "#" notes, blank lines and
// each line's own end (LF or CR LF). Only entries added or edited are written anew.
namespace JapaneseListText {

struct Entry
{
    QString written;
    QString reading;
    // As read from the file: the notes and blank lines before the entry, its own line with its
    // end, and its two fields, by which an unchanged entry is known. Empty for an entry added.
    QByteArray before = {};
    QByteArray line = {};
    QString readWritten = {};
    QString readReading = {};

    bool unchanged() const { return !line.isEmpty() && written == readWritten && reading == readReading; }
};

struct Document
{
    QList<Entry> entries;
    QByteArray byteOrderMark;  // as read, or empty
    QByteArray after;          // the notes and blank lines after the last entry
    QByteArray lineEnd = "\n"; // the file's first line end, for the lines written anew
};

// Lines without a tab keep their text as the written form and an empty reading. False (and an
// empty document) when the bytes are not UTF-8.
bool read(const QByteArray& bytes, Document& document);
// UTF-8; each entry's line as read while it is unchanged, else "written<TAB>reading" with the
// line's own end (the file's for an entry added).
QByteArray write(const Document& document);
// Takes the entry out; the notes before it stay where they were.
void remove(Document& document, qsizetype index);
// What is wrong with the entry for the drill, as the editor says it, naming a character that
// cannot be typed; empty when both ways type it.
QString problemOf(const Entry& entry);

} // namespace JapaneseListText
