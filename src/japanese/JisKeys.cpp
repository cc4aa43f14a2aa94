#include "japanese/JisKeys.h"

namespace JisKeys {

std::optional<int> keyOfScanCode(uint32_t)
{
    return std::nullopt;
}

std::optional<QChar> kanaOf(KeyStroke)
{
    return std::nullopt;
}

std::optional<KanaStrokes> strokesOfKana(QChar)
{
    return std::nullopt;
}

std::optional<KeyStroke> strokeOfCharacter(char)
{
    return std::nullopt;
}

} // namespace JisKeys
