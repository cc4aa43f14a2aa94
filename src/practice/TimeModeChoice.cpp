/*
 * Turns the combo's text into a mode by its place in one fixed list.
 */
#include "practice/TimeModeChoice.h"

namespace TimeModeChoice {

const QStringList& texts()
{
    static const QStringList modes{QStringLiteral("３０秒モード"), QStringLiteral("１分モード"),
                                   QStringLiteral("無制限")};
    return modes;
}

void apply(const QString& text, TimeModeValue& timeMode)
{
    // Only an exact match counts: "１分モード" gives 1, other text -1, which must not reach the cast.
    const qsizetype mode = texts().indexOf(text);
    if (mode >= 0)
        timeMode = static_cast<TimeModeValue>(mode);
}

} // namespace TimeModeChoice
