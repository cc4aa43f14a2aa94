#include "practice/KeyboardModel.h"

namespace KeyboardModel {

namespace {

// Finger of key k at element k - 1, row by row. A number-row key goes with the upper-row key below
// it and to its left; "1" also belongs to the left little finger.
constexpr std::array<int8_t, kKeyCount> kKeyFingers{
    0, 0, 1, 2, 3, 3, 6, 6, 7, 8, 9, 9, 9, // 1 2 3 4 5 6 7 8 9 0 - ^ backslash
    0, 1, 2, 3, 3, 6, 6, 7, 8, 9, 9, 9,    // Q W E R T Y U I O P @ [
    0, 1, 2, 3, 3, 6, 6, 7, 8, 9, 9, 9,    // A S D F G H J K L ; : ]
    0, 1, 2, 3, 3, 6, 6, 7, 8, 9,          // Z X C V B N M , . /
};

static_assert(KeyLayout.size() == kKeyCount);

} // namespace

std::optional<int> KeyIndexOf(QChar character)
{
    const qsizetype position = KeyLayout.indexOf(character, 0, Qt::CaseSensitive);
    if (position < 0)
        return std::nullopt;
    return int(position) + 1;
}

std::optional<int> FingerOfCharacter(QChar character)
{
    const std::optional<int> key = KeyIndexOf(character);
    if (!key)
        return std::nullopt;
    return kKeyFingers[*key - 1];
}

std::optional<QChar> KeyCharacter(int keyIndex)
{
    if (keyIndex < 1 || keyIndex > kKeyCount)
        return std::nullopt;
    return KeyLayout[keyIndex - 1];
}

} // namespace KeyboardModel
