#pragma once

#include <QStringView>

#include <span>

// How each kana is typed in ローマ字: one entry for every kana, and for the combinations typed
// as one (きゃ, ふぁ ...), with every spelling an input method commonly accepts. ん and っ have
// their own rules besides their entries here (a single "n" before a consonant, a doubled
// consonant), which RomajiMachine applies. Readings are looked up in hiragana; katakana are
// folded first (foldKana).
namespace RomajiTable {

struct Entry
{
    QStringView kana;    // one or two characters, hiragana
    const char* kunrei;  // the preferred spelling in 訓令式
    const char* hepburn; // the preferred spelling in ヘボン式
    const char* others;  // further accepted spellings, separated by blanks; may be empty
};

std::span<const Entry> entries();

// Katakana as hiragana (ヴ as ゔ, ヵ ヶ as ゕ ゖ); everything else unchanged.
char16_t foldKana(char16_t character);

// Every accepted spelling of an entry, the preferred ones first (kunrei, then hepburn if it
// differs, then the others), into out; returns how many (at most kMaxSpellings).
inline constexpr int kMaxSpellings = 8;
struct Spellings
{
    const char* text[kMaxSpellings];
    int length[kMaxSpellings];
    int count = 0;
};
Spellings spellingsOf(const Entry& entry);

} // namespace RomajiTable
