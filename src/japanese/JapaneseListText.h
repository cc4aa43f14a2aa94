#pragma once

#include "japanese/JapaneseList.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The registered list (登録日本語) as its editor holds it: every line of the file that says
// something, kept as it is even when the drill would leave it out, so that editing and saving
// lose nothing. Blank lines and "#" notes are the only lines not kept.
namespace JapaneseListText {

struct Entry
{
    QString written;
    QString reading;
};

// Lines without a tab keep their text as the written form and an empty reading. False (and no
// entries) when the bytes are not UTF-8.
bool read(const QByteArray& bytes, QList<Entry>& entries);
// One "written<TAB>reading" line each, LF line ends, UTF-8.
QByteArray write(const QList<Entry>& entries);
// What is wrong with the entry for the drill, as the editor says it; empty when both ways type it.
QString problemOf(const Entry& entry);

} // namespace JapaneseListText
