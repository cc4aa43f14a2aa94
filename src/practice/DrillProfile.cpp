#include "practice/DrillProfile.h"

const DrillProfile& profileOf(Drill drill)
{
    static const DrillProfile position{8,
                                       QStringLiteral("SCORE30:"),
                                       QStringLiteral("SCORE60:"),
                                       QStringLiteral("REC"),
                                       QStringLiteral("３０秒モード"),
                                       QStringLiteral("１分モード"),
                                       QStringLiteral("ポジション練習 EXIT"),
                                       WindowId::PositionSetup};
    static const DrillProfile word{9,
                                   QStringLiteral("TANGO30:"),
                                   QStringLiteral("TANGO60:"),
                                   QStringLiteral("TAN"),
                                   QStringLiteral("単語３０秒モード"),
                                   QStringLiteral("単語１分モード"),
                                   QStringLiteral("単語練習 EXIT"),
                                   WindowId::WordSetup};
    return drill == Drill::Position ? position : word;
}
