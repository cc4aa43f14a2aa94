#pragma once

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

} // namespace JapaneseFont
