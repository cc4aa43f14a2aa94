#pragma once

#include "settings/SettingNames.h"

#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <optional>

// The record line of one best result in the settings file: "hits,misses,score,date,time".
namespace RecordLine {

// What registration writes for a course without a result yet.
inline constexpr QLatin1StringView kSeedRecordLine{"0,0,0,00/00/00,00:00:00"};

inline constexpr QLatin1StringView kPositionKeySuffix = SettingNames::kPositionKeySuffix;
inline constexpr QLatin1StringView kWordKeySuffix = SettingNames::kWordKeySuffix;

struct Fields
{
    QString hits;
    QString misses;
    QString score;
    QString dateText;
    QString timeText; // everything after the fourth comma, further commas included

    bool operator==(const Fields&) const = default;
};

// Split at the first four commas, left to right; nullopt when the line holds fewer (the default
// "no" that a read gives for a missing key is such a line).
std::optional<Fields> split(const QString& line);
QString join(const Fields& fields);
QString join(int16_t hits, int16_t misses, int16_t score, const QString& dateText, const QString& timeText);

// Course c (0-based) is stored under c + 1 in decimal followed by the suffix: 1REC..8REC, 1TAN..9TAN.
QString recordKey(int course, QLatin1StringView suffix);
inline QString positionRecordKey(int course)
{
    return recordKey(course, kPositionKeySuffix);
}
inline QString wordRecordKey(int course)
{
    return recordKey(course, kWordKeySuffix);
}

// The record sections: the prefix followed directly by the user's name, no blank after the colon.
QString score30Section(const QString& user);
QString score60Section(const QString& user);
QString tango30Section(const QString& user);
QString tango60Section(const QString& user);

// The number in a field of a record line: blanks are skipped, then an optional sign, decimal
// digits and an optional fraction are read up to the first other character ("12abc" is 12, no
// digits give 0; no exponent). The value is rounded to the nearest whole number, a half to the
// even neighbour, and saturated to -32768..32767, so an edited file cannot wrap a score around.
int16_t recordNumber(const QString& text);

} // namespace RecordLine
