#include "practice/DrillProfile.h"

#include "settings/RecordLine.h"

const DrillProfile& profileOf(Drill drill)
{
    static const DrillProfile position{8,
                                       &RecordLine::score30Section,
                                       &RecordLine::score60Section,
                                       &RecordLine::positionRecordKey,
                                       QStringLiteral("３０秒モード"),
                                       QStringLiteral("１分モード"),
                                       QStringLiteral("ポジション練習 EXIT"),
                                       WindowId::PositionSetup};
    static const DrillProfile word{9,
                                   &RecordLine::tango30Section,
                                   &RecordLine::tango60Section,
                                   &RecordLine::wordRecordKey,
                                   QStringLiteral("単語３０秒モード"),
                                   QStringLiteral("単語１分モード"),
                                   QStringLiteral("単語練習 EXIT"),
                                   WindowId::WordSetup};
    return drill == Drill::Position ? position : word;
}
