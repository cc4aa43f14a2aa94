#pragma once

#include <QDateTime>
#include <QString>

// A run's start as the history keeps it: the local date and time as text, "2024-05-01T19:00:00".
namespace StoredTime {

// The local time of the text; invalid for text of another form. The system's time zone is looked
// up once: asked again for every run, as a local QDateTime does, it costs more than all the rest
// of reading a long history.
QDateTime parse(const QString& text);
// The same date and time as a clock reading, with no zone (held as UTC): the time zone's rules cost
// more than the rest of a run's row, and a list that only shows the reading does not need them.
QDateTime parseReading(const QString& text);

} // namespace StoredTime
