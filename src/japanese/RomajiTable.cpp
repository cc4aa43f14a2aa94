/*
 * Holds the constant table that gives the keys for each listed hiragana, kana combination,
 * punctuation mark and full-width digit, with two helpers for using it. The table has no ordinary
 * katakana rows, so text must pass through foldKana before it is compared with an entry's kana. A
 * matching entry then goes to spellingsOf, which merges its three spelling strings into one list
 * without duplicates, preferred spellings first. Nothing here changes at run time, and the
 * spellings handed out point into the entry's own text instead of being copies.
 */
#include "japanese/RomajiTable.h"

#include <array>
#include <cstring>

namespace RomajiTable {

namespace {

// Written from the common rules of ローマ字入力: the Kunrei and Hepburn spellings, the c/q
// spellings of the k and s rows, x and l for a small kana alone, and the combinations input
// methods take as one. ん and っ are listed with their spellings typed alone.
// clang-format off
constexpr Entry kEntries[] = {
    {u"あ", "a", "a", ""}, {u"い", "i", "i", "yi"}, {u"う", "u", "u", "wu whu"}, {u"え", "e", "e", ""},
    {u"お", "o", "o", ""},
    {u"か", "ka", "ka", "ca"}, {u"き", "ki", "ki", ""}, {u"く", "ku", "ku", "cu qu"}, {u"け", "ke", "ke", ""},
    {u"こ", "ko", "ko", "co"},
    {u"さ", "sa", "sa", ""}, {u"し", "si", "shi", "ci"}, {u"す", "su", "su", ""}, {u"せ", "se", "se", "ce"},
    {u"そ", "so", "so", ""},
    {u"た", "ta", "ta", ""}, {u"ち", "ti", "chi", ""}, {u"つ", "tu", "tsu", ""}, {u"て", "te", "te", ""},
    {u"と", "to", "to", ""},
    {u"な", "na", "na", ""}, {u"に", "ni", "ni", ""}, {u"ぬ", "nu", "nu", ""}, {u"ね", "ne", "ne", ""},
    {u"の", "no", "no", ""},
    {u"は", "ha", "ha", ""}, {u"ひ", "hi", "hi", ""}, {u"ふ", "hu", "fu", ""}, {u"へ", "he", "he", ""},
    {u"ほ", "ho", "ho", ""},
    {u"ま", "ma", "ma", ""}, {u"み", "mi", "mi", ""}, {u"む", "mu", "mu", ""}, {u"め", "me", "me", ""},
    {u"も", "mo", "mo", ""},
    {u"や", "ya", "ya", ""}, {u"ゆ", "yu", "yu", ""}, {u"よ", "yo", "yo", ""},
    {u"ら", "ra", "ra", ""}, {u"り", "ri", "ri", ""}, {u"る", "ru", "ru", ""}, {u"れ", "re", "re", ""},
    {u"ろ", "ro", "ro", ""},
    {u"わ", "wa", "wa", ""}, {u"ゐ", "wyi", "wyi", ""}, {u"ゑ", "wye", "wye", ""}, {u"を", "wo", "wo", ""},
    {u"ん", "nn", "nn", "xn n'"},
    {u"が", "ga", "ga", ""}, {u"ぎ", "gi", "gi", ""}, {u"ぐ", "gu", "gu", ""}, {u"げ", "ge", "ge", ""},
    {u"ご", "go", "go", ""},
    {u"ざ", "za", "za", ""}, {u"じ", "zi", "ji", ""}, {u"ず", "zu", "zu", ""}, {u"ぜ", "ze", "ze", ""},
    {u"ぞ", "zo", "zo", ""},
    {u"だ", "da", "da", ""}, {u"ぢ", "di", "di", ""}, {u"づ", "du", "du", ""}, {u"で", "de", "de", ""},
    {u"ど", "do", "do", ""},
    {u"ば", "ba", "ba", ""}, {u"び", "bi", "bi", ""}, {u"ぶ", "bu", "bu", ""}, {u"べ", "be", "be", ""},
    {u"ぼ", "bo", "bo", ""},
    {u"ぱ", "pa", "pa", ""}, {u"ぴ", "pi", "pi", ""}, {u"ぷ", "pu", "pu", ""}, {u"ぺ", "pe", "pe", ""},
    {u"ぽ", "po", "po", ""},
    {u"ゔ", "vu", "vu", ""},

    // Small kana typed alone.
    {u"ぁ", "xa", "xa", "la"}, {u"ぃ", "xi", "xi", "li xyi lyi"}, {u"ぅ", "xu", "xu", "lu"},
    {u"ぇ", "xe", "xe", "le xye lye"}, {u"ぉ", "xo", "xo", "lo"},
    {u"ゃ", "xya", "xya", "lya"}, {u"ゅ", "xyu", "xyu", "lyu"}, {u"ょ", "xyo", "xyo", "lyo"},
    {u"っ", "xtu", "xtu", "ltu xtsu ltsu"}, {u"ゎ", "xwa", "xwa", "lwa"},
    {u"ゕ", "xka", "xka", "lka"}, {u"ゖ", "xke", "xke", "lke"},

    // Combinations typed as one.
    {u"きゃ", "kya", "kya", ""}, {u"きぃ", "kyi", "kyi", ""}, {u"きゅ", "kyu", "kyu", ""},
    {u"きぇ", "kye", "kye", ""}, {u"きょ", "kyo", "kyo", ""},
    {u"ぎゃ", "gya", "gya", ""}, {u"ぎぃ", "gyi", "gyi", ""}, {u"ぎゅ", "gyu", "gyu", ""},
    {u"ぎぇ", "gye", "gye", ""}, {u"ぎょ", "gyo", "gyo", ""},
    {u"しゃ", "sya", "sha", ""}, {u"しぃ", "syi", "syi", ""}, {u"しゅ", "syu", "shu", ""},
    {u"しぇ", "sye", "she", ""}, {u"しょ", "syo", "sho", ""},
    {u"じゃ", "zya", "ja", "jya"}, {u"じぃ", "zyi", "zyi", "jyi"}, {u"じゅ", "zyu", "ju", "jyu"},
    {u"じぇ", "zye", "je", "jye"}, {u"じょ", "zyo", "jo", "jyo"},
    {u"ちゃ", "tya", "cha", "cya"}, {u"ちぃ", "tyi", "tyi", "cyi"}, {u"ちゅ", "tyu", "chu", "cyu"},
    {u"ちぇ", "tye", "che", "cye"}, {u"ちょ", "tyo", "cho", "cyo"},
    {u"ぢゃ", "dya", "dya", ""}, {u"ぢぃ", "dyi", "dyi", ""}, {u"ぢゅ", "dyu", "dyu", ""},
    {u"ぢぇ", "dye", "dye", ""}, {u"ぢょ", "dyo", "dyo", ""},
    {u"にゃ", "nya", "nya", ""}, {u"にぃ", "nyi", "nyi", ""}, {u"にゅ", "nyu", "nyu", ""},
    {u"にぇ", "nye", "nye", ""}, {u"にょ", "nyo", "nyo", ""},
    {u"ひゃ", "hya", "hya", ""}, {u"ひぃ", "hyi", "hyi", ""}, {u"ひゅ", "hyu", "hyu", ""},
    {u"ひぇ", "hye", "hye", ""}, {u"ひょ", "hyo", "hyo", ""},
    {u"びゃ", "bya", "bya", ""}, {u"びぃ", "byi", "byi", ""}, {u"びゅ", "byu", "byu", ""},
    {u"びぇ", "bye", "bye", ""}, {u"びょ", "byo", "byo", ""},
    {u"ぴゃ", "pya", "pya", ""}, {u"ぴぃ", "pyi", "pyi", ""}, {u"ぴゅ", "pyu", "pyu", ""},
    {u"ぴぇ", "pye", "pye", ""}, {u"ぴょ", "pyo", "pyo", ""},
    {u"みゃ", "mya", "mya", ""}, {u"みぃ", "myi", "myi", ""}, {u"みゅ", "myu", "myu", ""},
    {u"みぇ", "mye", "mye", ""}, {u"みょ", "myo", "myo", ""},
    {u"りゃ", "rya", "rya", ""}, {u"りぃ", "ryi", "ryi", ""}, {u"りゅ", "ryu", "ryu", ""},
    {u"りぇ", "rye", "rye", ""}, {u"りょ", "ryo", "ryo", ""},
    {u"てゃ", "tha", "tha", ""}, {u"てぃ", "thi", "thi", "t'i"}, {u"てゅ", "thu", "thu", ""},
    {u"てぇ", "the", "the", ""}, {u"てょ", "tho", "tho", ""},
    {u"でゃ", "dha", "dha", ""}, {u"でぃ", "dhi", "dhi", "d'i"}, {u"でゅ", "dhu", "dhu", ""},
    {u"でぇ", "dhe", "dhe", ""}, {u"でょ", "dho", "dho", ""},
    {u"とぁ", "twa", "twa", ""}, {u"とぃ", "twi", "twi", ""}, {u"とぅ", "twu", "twu", "t'u"},
    {u"とぇ", "twe", "twe", ""}, {u"とぉ", "two", "two", ""},
    {u"どぁ", "dwa", "dwa", ""}, {u"どぃ", "dwi", "dwi", ""}, {u"どぅ", "dwu", "dwu", "d'u"},
    {u"どぇ", "dwe", "dwe", ""}, {u"どぉ", "dwo", "dwo", ""},
    {u"つぁ", "tsa", "tsa", ""}, {u"つぃ", "tsi", "tsi", ""}, {u"つぇ", "tse", "tse", ""},
    {u"つぉ", "tso", "tso", ""},
    {u"ふぁ", "fa", "fa", "fwa hwa"}, {u"ふぃ", "fi", "fi", "fyi fwi hwi"}, {u"ふぅ", "fwu", "fwu", ""},
    {u"ふぇ", "fe", "fe", "fye fwe hwe"}, {u"ふぉ", "fo", "fo", "fwo hwo"},
    {u"ふゃ", "fya", "fya", ""}, {u"ふゅ", "fyu", "fyu", ""}, {u"ふょ", "fyo", "fyo", ""},
    {u"ゔぁ", "va", "va", ""}, {u"ゔぃ", "vi", "vi", "vyi"}, {u"ゔぇ", "ve", "ve", "vye"},
    {u"ゔぉ", "vo", "vo", ""}, {u"ゔゃ", "vya", "vya", ""}, {u"ゔゅ", "vyu", "vyu", ""},
    {u"ゔょ", "vyo", "vyo", ""},
    {u"うぁ", "wha", "wha", ""}, {u"うぃ", "wi", "wi", "whi"}, {u"うぇ", "we", "we", "whe"},
    {u"うぉ", "who", "who", ""}, {u"いぇ", "ye", "ye", ""},
    {u"くぁ", "qa", "qa", "kwa qwa"}, {u"くぃ", "qi", "qi", "qwi qyi kwi"}, {u"くぅ", "qwu", "qwu", "kwu"},
    {u"くぇ", "qe", "qe", "qwe qye kwe"}, {u"くぉ", "qo", "qo", "qwo kwo"},
    {u"くゃ", "qya", "qya", ""}, {u"くゅ", "qyu", "qyu", ""}, {u"くょ", "qyo", "qyo", ""},
    {u"ぐぁ", "gwa", "gwa", ""}, {u"ぐぃ", "gwi", "gwi", ""}, {u"ぐぅ", "gwu", "gwu", ""},
    {u"ぐぇ", "gwe", "gwe", ""}, {u"ぐぉ", "gwo", "gwo", ""},
    {u"すぁ", "swa", "swa", ""}, {u"すぃ", "swi", "swi", ""}, {u"すぅ", "swu", "swu", ""},
    {u"すぇ", "swe", "swe", ""}, {u"すぉ", "swo", "swo", ""},
    {u"ずぁ", "zwa", "zwa", ""}, {u"ずぃ", "zwi", "zwi", ""}, {u"ずぅ", "zwu", "zwu", ""},
    {u"ずぇ", "zwe", "zwe", ""}, {u"ずぉ", "zwo", "zwo", ""},
    // っ before ん: the x or l of xn doubled, as for any other consonant.
    {u"っん", "xxn", "xxn", "lln"},

    // Marks, punctuation, the full-width blank and digits: the key an input method turns into each.
    {u"ー", "-", "-", ""}, {u"、", ",", ",", ""}, {u"。", ".", ".", ""}, {u"「", "[", "[", ""},
    {u"」", "]", "]", ""}, {u"・", "/", "/", ""}, {u"　", " ", " ", ""}, {u"！", "!", "!", ""},
    {u"？", "?", "?", ""}, {u"～", "~", "~", ""}, {u"〜", "~", "~", ""},
    {u"０", "0", "0", ""}, {u"１", "1", "1", ""}, {u"２", "2", "2", ""}, {u"３", "3", "3", ""},
    {u"４", "4", "4", ""}, {u"５", "5", "5", ""}, {u"６", "6", "6", ""}, {u"７", "7", "7", ""},
    {u"８", "8", "8", ""}, {u"９", "9", "9", ""},
};
// clang-format on

} // namespace

// The span covers static storage, so it and references to its entries stay valid for the whole
// run. A reading can match two entries at one position: きゃ is listed as a whole (kya), and き and ゃ
// are listed alone (ki, xya). Going from key to kana is not unique either, since "~" belongs to
// both ～ and 〜.
std::span<const Entry> entries()
{
    return kEntries;
}

// Works because the two kana blocks run in the same order: ァ (U+30A1) becomes ぁ (U+3041), and ヴ
// (U+30F4) becomes ゔ (U+3094). The subtraction is done in int, hence the cast back. It maps one
// character to one character, so folding a string keeps its length and positions.
char16_t foldKana(char16_t character)
{
    // ァ..ヶ lie 0x60 above ぁ..ゖ.
    if (character >= u'ァ' && character <= u'ヶ')
        return char16_t(character - 0x60);
    // The long mark ー (U+30FC) lies above ヶ and comes through as it is, which is the form its
    // table entry uses. Half-width katakana are outside the range too and are not folded.
    return character;
}

// For し the fields "si", "shi" and "ci" give three spellings in that order; for か, "ka", "ka" and
// "ca" give only ka and ca. The result points into the entry's strings, so those must outlive it.
// A spelling taken from others is not ended by a zero byte where it stops: for う, "wu" points at
// "wu whu" with length 2, so read text only together with length.
Spellings spellingsOf(const Entry& entry)
{
    // Only count starts with a value; text and length hold nothing meaningful from index count
    // onwards.
    Spellings out;
    // Appends one spelling unless it is already there. The first occurrence keeps its place, so
    // the kunrei spelling stays at index 0 whatever the later fields repeat.
    const auto add = [&out](const char* text, int length) {
        // Lengths are compared first, so memcmp never reads past the shorter spelling, and "xtu"
        // is not taken for the start of "xtsu". The return leaves only the lambda; the remaining
        // spellings are still added.
        for (int i = 0; i < out.count; ++i)
            if (out.length[i] == length && std::memcmp(out.text[i], text, size_t(length)) == 0)
                return;
        // Further spellings beyond kMaxSpellings are dropped without notice. The fullest rows of
        // the table, such as ふぃ with fi, fyi, fwi and hwi, reach four.
        if (out.count < kMaxSpellings) {
            out.text[out.count] = text;
            out.length[out.count] = length;
            ++out.count;
        }
    };
    // This order is what makes the list start with the preferred spellings; callers can rely on it
    // only while kunrei is added before hepburn and both before the others.
    add(entry.kunrei, int(std::strlen(entry.kunrei)));
    add(entry.hepburn, int(std::strlen(entry.hepburn)));
    // Splits others at blanks without changing or copying it. With "qwi qyi kwi" the passes add
    // qwi, qyi and kwi, each with length 3; an empty string ends the loop before its first pass.
    for (const char* p = entry.others; *p;) {
        while (*p == ' ')
            ++p;
        const char* start = p;
        while (*p && *p != ' ')
            ++p;
        // Trailing blanks would leave start at the terminating zero with nothing after it; the
        // test keeps such an empty piece out of the list.
        if (p > start)
            add(start, int(p - start));
    }
    return out;
}

} // namespace RomajiTable
