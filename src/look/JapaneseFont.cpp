/*
 * Maps the two Japanese family names to IPA fonts, sets the application's font, and reports which
 * family really draws a requested name.
 */
#include "look/JapaneseFont.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>

namespace JapaneseFont {

void install()
{
    QFont::insertSubstitutions(kGothic, {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")});
    QFont::insertSubstitutions(kProportionalGothic,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
    QApplication::setFont(programFont());
}

QFont programFont()
{
    return QFont(kProportionalGothic, 9);
}

FontCheck check(const QString& requested)
{
    // Qt resolves the substitution here: ＭＳ ゴシック drawn by IPAGothic fails the first comparison and
    // is found in the loop.
    const QString shownWith = QFontInfo(QFont(requested)).family();
    bool found = shownWith.compare(requested, Qt::CaseInsensitive) == 0;
    for (const QString& substitute : QFont::substitutes(requested))
        found = found || shownWith.compare(substitute, Qt::CaseInsensitive) == 0;
    return {requested, shownWith, found};
}

} // namespace JapaneseFont
