#pragma once

#include <QFont>
#include <QString>

// The windows ask for the fonts of a Japanese desktop by name ("ＭＳ ゴシック" for the fixed-pitch
// texts). Here those names are mapped to the IPA fonts, which keep the same proportions: every
// full-width character of the fixed-pitch font is two half-width ones wide.
namespace JapaneseFont {

inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kProportionalGothic = QStringLiteral("ＭＳ Ｐゴシック");

// Call once after the application object exists and before the first window. Also makes the
// desktop's usual 9-point proportional gothic the default font of every control.
void install();

// The font the windows are laid out for: the 9-point proportional gothic.
QFont programFont();

// Which font draws a family the windows ask for: found when it is the family itself or one of the
// fonts it is mapped to, otherwise whatever the desktop put in its place.
struct FontCheck
{
    QString requested;
    QString shownWith;
    bool found = false;
};
FontCheck check(const QString& requested);

} // namespace JapaneseFont
