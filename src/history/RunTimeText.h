#pragma once

#include <QDateTime>
#include <QStringView>

// The start of a run as the history keeps it: local time as "yyyy-MM-ddTHH:mm:ss".
namespace RunTimeText {

// The local time the text names, or an invalid time for any other text. Reading a class's years
// of runs reads tens of thousands of these: the digits are taken as they stand and the local
// time's offset is looked up once a day rather than once a run, which keeps the time zone files
// out of the loop. The result is the same moment and the same wall time as a local QDateTime.
QDateTime parse(QStringView text);

} // namespace RunTimeText
