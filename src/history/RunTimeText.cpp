#include "history/RunTimeText.h"

namespace {

// The number of `count` digits at `from`, or -1 when one of them is not a digit.
int digits(QStringView text, qsizetype from, qsizetype count)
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

} // namespace

namespace RunTimeText {

QDateTime parse(QStringView text)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' ||
        text[16] != u':')
        return {};
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};

    // A day whose offset is the same at its start and at its end has no change of offset within
    // it; a day with one (summer time) goes the slow way.
    thread_local QDate cachedDay;
    thread_local int cachedOffset = 0;
    thread_local bool steady = false;
    if (date != cachedDay) {
        const QDateTime first(date, QTime(0, 0));
        const QDateTime last(date, QTime(23, 59, 59));
        cachedDay = date;
        cachedOffset = first.offsetFromUtc();
        steady = first.isValid() && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc();
    }
    if (!steady)
        return QDateTime(date, time);
    return QDateTime(date, time, Qt::OffsetFromUTC, cachedOffset);
}

} // namespace RunTimeText
