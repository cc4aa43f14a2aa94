#pragma once

#include "japanese/KeyStroke.h"
#include "practice/KeyboardModel.h"

#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

// The JIS keyboard as the two Japanese input ways see it: which physical key a native scan code
// is, the kana printed on each key (the JIS kana assignment) and the key that types each ASCII
// character the romaji judge asks for.
namespace JisKeys {

inline constexpr int kRoKey = KeyboardModel::kBlankKey; // "\ _ ろ", right of "/"
inline constexpr int kSpaceKey = 49;
inline constexpr int kYenKey = 13; // "\ | ー", right of "^"

// The key of an X11 key code (the evdev key code plus 8, as X servers and Wayland compositors
// number them and as the toolkit reports them as the native scan code). The ¥ key and the ろ key
// type the same character in most layouts; only their key codes tell them apart.
std::optional<int> keyOfScanCode(uint32_t nativeScanCode);

// The kana legend of a key, unshifted or shifted: the shifted legends are the small kana, を and
// the punctuation; a key with no shifted legend gives nothing shifted. The space bar gives the
// full-width blank.
std::optional<QChar> kanaOf(KeyStroke stroke);

// The keys that type one kana of a reading in kana input: one key, or two for a voiced or
// semi-voiced kana (the kana, then ゛ or ゜). Katakana are typed as their hiragana.
struct KanaStrokes
{
    KeyStroke first;
    std::optional<KeyStroke> second;
};
std::optional<KanaStrokes> strokesOfKana(QChar kana);

// The key and Shift state that type an ASCII character on the JIS keyboard (letters in either
// case as their key, unshifted); none for a character no key types.
std::optional<KeyStroke> strokeOfCharacter(char character);

// The key of one key press in kana input: its place by the scan code, or, when the desktop gives
// no scan code it knows, the key of the character it typed by the JIS legends, Shift held added.
// The empty stroke (key 0) for a character no key types.
KeyStroke strokeOfKeyPress(uint32_t nativeScanCode, bool shift, QChar typed);

} // namespace JisKeys
