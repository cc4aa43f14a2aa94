#include "practice/KeyboardModel.h"

namespace KeyboardModel {

namespace {

// The rows are read left to right, top to bottom: each row starts at column 0, and a key's column is
// one right of the key before it.
constexpr bool keysInReadingOrder()
{
    for (size_t box = 0; box < Keys.size(); ++box) {
        const Key& key = Keys[box];
        const bool startsRow = box == 0 || key.row != Keys[box - 1].row;
        if (startsRow ? (key.column != 0 || (box > 0 && key.row != Keys[box - 1].row + 1))
                      : key.column != Keys[box - 1].column + 1)
            return false;
        if (key.finger < kNoFinger || key.finger >= kFingerCount)
            return false;
    }
    return true;
}

static_assert(keysInReadingOrder());
static_assert(Keys[kBlankKey - 1].character == u'\0' && Keys[kBlankKey - 1].finger == kNoFinger);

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
    return Keys[static_cast<size_t>(*key - 1)].finger;
}

std::optional<QChar> KeyCharacter(int keyIndex)
{
    if (keyIndex < 1 || keyIndex > kKeyCount)
        return std::nullopt;
    return KeyLayout[keyIndex - 1];
}

} // namespace KeyboardModel
