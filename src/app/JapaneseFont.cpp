/*
 * Registers the IPA fonts as substitutes for the two Japanese font names, then makes the
 * proportional one the application's 9-point default.
 */
#include "app/JapaneseFont.h"

#include <QApplication>
#include <QFont>

namespace JapaneseFont {

void install()
{
    QFont::insertSubstitutions(kGothic, {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(kProportionalGothic,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    QApplication::setFont(QFont(kProportionalGothic, 9));
}

} // namespace JapaneseFont
