#include "history/StoredTime.h"

#include <QTimeZone>

#include <optional>
#include <utility>

namespace StoredTime {

namespace {

// Digits at [from, from + count), or -1.
int number(const QString& text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The date and time of the text, or nothing for text of another form.
std::optional<std::pair<QDate, QTime>> fieldsOf(const QString& text)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':')
        return {};
    const int year = number(text, 0, 4);
    // A year that is no number would be read as -1, which QDate takes for 2 BC.
    if (year < 0)
        return {};
    const QDate date(year, number(text, 5, 2), number(text, 8, 2));
    const QTime time(number(text, 11, 2), number(text, 14, 2), number(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return std::pair{date, time};
}

} // namespace

QDateTime parse(const QString& text)
{
    const auto fields = fieldsOf(text);
    if (!fields)
        return {};
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.isValid() ? QDateTime(fields->first, fields->second, zone)
                          : QDateTime(fields->first, fields->second);
}

QDateTime parseReading(const QString& text)
{
    const auto fields = fieldsOf(text);
    return fields ? QDateTime(fields->first, fields->second, Qt::UTC) : QDateTime();
}

} // namespace StoredTime
