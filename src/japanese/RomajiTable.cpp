#include "japanese/RomajiTable.h"

namespace RomajiTable {

std::span<const Entry> entries()
{
    return {};
}

char16_t foldKana(char16_t character)
{
    return character;
}

Spellings spellingsOf(const Entry&)
{
    return {};
}

} // namespace RomajiTable
