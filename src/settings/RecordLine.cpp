/*
 * Splits a record line into five text fields and joins them back, builds the section and key names
 * for records, and parses a number field. split and join keep the fields as text, so a line that
 * splits is rebuilt unchanged; only recordNumber interprets digits, and it does so in integer
 * arithmetic.
 */
#include "settings/RecordLine.h"

#include "settings/Blanks.h"

#include <algorithm>
#include <limits>

namespace RecordLine {

std::optional<Fields> split(const QString& line)
{
    qsizetype commas[4];
    qsizetype from = 0;
    for (qsizetype& comma : commas) {
        comma = line.indexOf(u',', from);
        if (comma < 0)
            return std::nullopt;
        from = comma + 1;
    }
    // Each field runs from just past one comma up to the next: in "3,1,90,24/01/02,10:00:00" the
    // commas sit at 1, 3, 6 and 15, so score is sliced(4, 2), "90". Adjacent commas give an empty
    // field.
    return Fields{line.first(commas[0]), line.sliced(commas[0] + 1, commas[1] - commas[0] - 1),
                  line.sliced(commas[1] + 1, commas[2] - commas[1] - 1),
                  line.sliced(commas[2] + 1, commas[3] - commas[2] - 1), line.sliced(commas[3] + 1)};
}

QString join(const Fields& fields)
{
    return fields.hits + u',' + fields.misses + u',' + fields.score + u',' + fields.dateText + u',' +
           fields.timeText;
}

QString join(int16_t hits, int16_t misses, int16_t score, const QString& dateText, const QString& timeText)
{
    return join(
        Fields{QString::number(hits), QString::number(misses), QString::number(score), dateText, timeText});
}

QString recordKey(int course, QLatin1StringView suffix)
{
    return QString::number(course + 1) + suffix;
}

QString score30Section(const QString& user)
{
    return SettingNames::kScore30Prefix + user;
}

QString score60Section(const QString& user)
{
    return SettingNames::kScore60Prefix + user;
}

QString tango30Section(const QString& user)
{
    return SettingNames::kTango30Prefix + user;
}

QString tango60Section(const QString& user)
{
    return SettingNames::kTango60Prefix + user;
}

int16_t recordNumber(const QString& text)
{
    constexpr int64_t kBeyond = 100000; // any magnitude past 16 bits saturates alike
    using Blanks::isBlank;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };

    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < text.size() && isBlank(text[i]))
            ++i;
    };
    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
        skipBlanks();
    }

    int64_t whole = 0;
    // Blanks between digits are passed over, so "1 2" reads as 12. Capping after each digit keeps
    // the product small, however long the run of digits is.
    for (; i < text.size() && (isDigit(text[i]) || isBlank(text[i])); ++i) {
        if (isDigit(text[i]))
            whole = std::min(kBeyond, whole * 10 + (text[i].unicode() - u'0'));
    }
    // Rounding only needs the first fraction digit and whether any later digit is not zero.
    int firstFraction = 0;
    bool restNonZero = false;
    if (i < text.size() && text[i] == u'.') {
        bool first = true;
        for (++i; i < text.size() && (isDigit(text[i]) || isBlank(text[i])); ++i) {
            if (!isDigit(text[i]))
                continue;
            if (first)
                firstFraction = text[i].unicode() - u'0';
            else
                restNonZero = restNonZero || text[i] != u'0';
            first = false;
        }
    }
    // 2.5 stays 2, as whole is even and nothing follows the 5; 3.5 becomes 4, and 2.501 becomes 3
    // through restNonZero.
    if (firstFraction > 5 || (firstFraction == 5 && (restNonZero || whole % 2 == 1)))
        ++whole;

    // The sign is applied after rounding, so "-3.5" gives -4; "-40000" is then clamped to -32768
    // before the narrowing cast.
    const int64_t value = negative ? -whole : whole;
    return static_cast<int16_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

} // namespace RecordLine
