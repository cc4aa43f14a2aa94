#pragma once

#include <QLatin1StringView>

// The names of the sections and keys of kibarin.ini, each written here once.
namespace SettingNames {

// The system section and the section of registered names, as a new file holds them.
inline constexpr QLatin1StringView kSystemSection{"KB_SYSTEM"};
inline constexpr QLatin1StringView kNowUser{"NOW_USER"};
inline constexpr QLatin1StringView kEntry{"ENTRY"};
inline constexpr QLatin1StringView kEntryNameSection{"ENTRY_NAME"};
inline constexpr QLatin1StringView kName{"NAME"};

// A user's lifetime totals, in the section named after the user.
inline constexpr QLatin1StringView kTotalHit{"TOTAL_HIT"};
inline constexpr QLatin1StringView kTotalUse{"TOTAL_USE"};

// The record sections: the prefix followed directly by the user's name.
inline constexpr QLatin1StringView kScore30Prefix{"SCORE30:"};
inline constexpr QLatin1StringView kScore60Prefix{"SCORE60:"};
inline constexpr QLatin1StringView kTango30Prefix{"TANGO30:"};
inline constexpr QLatin1StringView kTango60Prefix{"TANGO60:"};

// The record keys: the course number from 1, then the drill's suffix (1REC, 1TAN).
inline constexpr QLatin1StringView kPositionKeySuffix{"REC"};
inline constexpr QLatin1StringView kWordKeySuffix{"TAN"};

} // namespace SettingNames
