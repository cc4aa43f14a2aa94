/*
 * Holds one fixed profile for each drill, so that code around a run can ask for titles, record
 * places and the setup window without telling the drills apart itself. The profiles are built at
 * the first call and live until the program ends, so callers may keep the reference.
 */
#include "practice/DrillProfile.h"

#include "settings/RecordLine.h"

const DrillProfile& profileOf(Drill drill)
{
    static const DrillProfile position{
        .recordsInSettings = true,
        .showsSpeed = false,
        .courseCount = 8,
        .section30 = &RecordLine::score30Section,
        .section60 = &RecordLine::score60Section,
        .recordKeyOf = &RecordLine::positionRecordKey,
        .resultTitle30 = QStringLiteral("３０秒モード"),
        .resultTitle60 = QStringLiteral("１分モード"),
        .exitTitle = QStringLiteral("ポジション練習 EXIT"),
        .setupWindow = WindowId::PositionSetup,
    };
    // The record functions are stored as pointers and called through the profile: a 30-second run
    // asks tango30Section for its section, and any other mode asks tango60Section.
    static const DrillProfile word{
        .recordsInSettings = true,
        .showsSpeed = false,
        .courseCount = 9,
        .section30 = &RecordLine::tango30Section,
        .section60 = &RecordLine::tango60Section,
        .recordKeyOf = &RecordLine::wordRecordKey,
        .resultTitle30 = QStringLiteral("単語３０秒モード"),
        .resultTitle60 = QStringLiteral("単語１分モード"),
        .exitTitle = QStringLiteral("単語練習 EXIT"),
        .setupWindow = WindowId::WordSetup,
    };
    // recordSection() and recordKey() call these pointers without testing them, so a caller must
    // look at recordsInSettings first; here a call would go through a null pointer.
    static const DrillProfile japanese{
        .recordsInSettings = false,
        .showsSpeed = true,
        .courseCount = 0,
        .section30 = nullptr,
        .section60 = nullptr,
        .recordKeyOf = nullptr,
        .resultTitle30 = QStringLiteral("日本語３０秒モード"),
        .resultTitle60 = QStringLiteral("日本語１分モード"),
        .exitTitle = QStringLiteral("日本語入力練習 EXIT"),
        .setupWindow = WindowId::JapaneseSetup,
    };
    // The weak-key drill keeps no records: its runs are of changing keys.
    static const DrillProfile coach{
        .recordsInSettings = false,
        .showsSpeed = true,
        .courseCount = 4,
        .section30 = nullptr,
        .section60 = nullptr,
        .recordKeyOf = nullptr,
        .resultTitle30 = QStringLiteral("苦手克服３０秒モード"),
        .resultTitle60 = QStringLiteral("苦手克服１分モード"),
        .exitTitle = QStringLiteral("苦手克服練習 EXIT"),
        .setupWindow = WindowId::CoachSetup,
    };
    // The Japanese drill leaves the switch for the return below, which also gives every path a
    // result. A new drill needs its own case, or it gets the Japanese profile.
    switch (drill) {
    case Drill::Position:
        return position;
    case Drill::Word:
        return word;
    case Drill::Coach:
        return coach;
    case Drill::Japanese:
        break;
    }
    return japanese;
}
