#include "practice/DrillProfile.h"

#include "settings/RecordLine.h"

const DrillProfile& profileOf(Drill drill)
{
    static const DrillProfile position{
        .courseCount = 8,
        .section30 = &RecordLine::score30Section,
        .section60 = &RecordLine::score60Section,
        .recordKeyOf = &RecordLine::positionRecordKey,
        .resultTitle30 = QStringLiteral("３０秒モード"),
        .resultTitle60 = QStringLiteral("１分モード"),
        .exitTitle = QStringLiteral("ポジション練習 EXIT"),
        .setupWindow = WindowId::PositionSetup,
    };
    static const DrillProfile word{
        .courseCount = 9,
        .section30 = &RecordLine::tango30Section,
        .section60 = &RecordLine::tango60Section,
        .recordKeyOf = &RecordLine::wordRecordKey,
        .resultTitle30 = QStringLiteral("単語３０秒モード"),
        .resultTitle60 = QStringLiteral("単語１分モード"),
        .exitTitle = QStringLiteral("単語練習 EXIT"),
        .setupWindow = WindowId::WordSetup,
    };
    return drill == Drill::Position ? position : word;
}
