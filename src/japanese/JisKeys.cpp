#include "japanese/JisKeys.h"

#include <array>

namespace JisKeys {

namespace {

// X11 key codes of the keys in key order, 1..48, then the space bar.
// clang-format off
constexpr std::array<uint16_t, 49> kScanCodes{
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 132,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 51,
    52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 97,
    65,
};

// The JIS kana legends in key order, unshifted and shifted (a blank: none).
constexpr char16_t kUnshifted[] = u"ぬふあうえおやゆよわほへー"
                                  u"たていすかんなにらせ゛゜"
                                  u"ちとしはきくまのりれけむ"
                                  u"つさそひこみもねるめろ"
                                  u"　";
// Blanks hold the place of keys without a shifted legend, so each character's position gives its
// key: ぁ at slot 2 is key 3 with Shift. Dropping a blank would shift all later keys.
constexpr char16_t kShifted[] = u"  ぁぅぇぉゃゅょを   "
                                u"  ぃ        「"
                                u"           」"
                                u"っ      、。・ "
                                u"　";
// clang-format on
static_assert(std::size(kUnshifted) == 50 && std::size(kShifted) == 50);

constexpr char16_t kVoicedMark = u'゛';
constexpr char16_t kSemiVoicedMark = u'゜';

std::optional<KeyStroke> strokeOfLegend(char16_t kana)
{
    // The unshifted legend is tried first, so the full-width blank, present in both tables, comes
    // back without Shift. The ASCII blank is only a filler and must not match.
    for (int key = 1; key <= kSpaceKey; ++key) {
        if (kUnshifted[key - 1] == kana)
            return KeyStroke{key, false};
        if (kShifted[key - 1] == kana && kana != u' ')
            return KeyStroke{key, true};
    }
    return std::nullopt;
}

} // namespace

std::optional<int> keyOfScanCode(uint32_t nativeScanCode)
{
    // Slot 12 holds code 132, for example, which makes it key 13, kYenKey.
    for (size_t i = 0; i < kScanCodes.size(); ++i)
        if (kScanCodes[i] == nativeScanCode)
            return int(i) + 1;
    return std::nullopt;
}

std::optional<QChar> kanaOf(KeyStroke stroke)
{
    // The range check must come before the tables are indexed with key - 1.
    if (stroke.key < 1 || stroke.key > kSpaceKey)
        return std::nullopt;
    const char16_t kana = (stroke.shift && stroke.key != kSpaceKey ? kShifted : kUnshifted)[stroke.key - 1];
    if (kana == u' ')
        return std::nullopt;
    return QChar(kana);
}

std::optional<KanaStrokes> strokesOfKana(QChar character)
{
    char16_t kana = character.unicode();
    if (kana >= u'ァ' && kana <= u'ヶ')
        kana = char16_t(kana - 0x60);
    if (const auto stroke = strokeOfLegend(kana); stroke && kana != kVoicedMark && kana != kSemiVoicedMark)
        return KanaStrokes{*stroke, std::nullopt};
    // The wave dash has no kana legend: input methods make it of the key's shifted "~", in kana
    // input as in ローマ字.
    if (kana == u'〜' || kana == u'～')
        return KanaStrokes{KeyStroke{12, true}, std::nullopt};
    // A voiced kana lies one code above its plain kana, a semi-voiced one two above; ゔ is apart.
    if (kana == u'ゔ')
        return KanaStrokes{*strokeOfLegend(u'う'), *strokeOfLegend(kVoicedMark)};
    static constexpr char16_t kVoicing[] = u"かきくけこさしすせそたちつてとはひふへほ";
    static constexpr char16_t kSemiVoicing[] = u"はひふへほ";
    for (const char16_t plain : kVoicing)
        if (plain && kana == plain + 1)
            return KanaStrokes{*strokeOfLegend(plain), *strokeOfLegend(kVoicedMark)};
    for (const char16_t plain : kSemiVoicing)
        if (plain && kana == plain + 2)
            return KanaStrokes{*strokeOfLegend(plain), *strokeOfLegend(kSemiVoicedMark)};
    return std::nullopt;
}

std::optional<KeyStroke> strokeOfCharacter(char character)
{
    if (character == ' ')
        return KeyStroke{kSpaceKey, false};
    if (character == '_')
        return KeyStroke{kRoKey, true};
    if (const auto key = KeyboardModel::KeyIndexOf(KeyboardModel::AsciiUpper(QLatin1Char(character))))
        return KeyStroke{*key, false};
    // The shifted characters of the JIS keys, in key order from "1".
    static constexpr char kShiftedCharacters[] = "!\"#$%&'() =~|"
                                                 "          `{"
                                                 "         +*}"
                                                 "       <>?";
    // Position gives the key here too: the double quote at index 1 is key 2 with Shift. Blanks are
    // fillers.
    for (int i = 0; kShiftedCharacters[i]; ++i)
        if (kShiftedCharacters[i] == character && character != ' ')
            return KeyStroke{i + 1, true};
    return std::nullopt;
}

KeyStroke strokeOfKeyPress(uint32_t nativeScanCode, bool shift, QChar typed)
{
    if (const std::optional<int> key = keyOfScanCode(nativeScanCode))
        return {*key, shift};
    const std::optional<KeyStroke> stroke =
        typed.unicode() < 0x80 ? strokeOfCharacter(char(typed.unicode())) : std::nullopt;
    return stroke ? KeyStroke{stroke->key, stroke->shift || shift} : KeyStroke{};
}

} // namespace JisKeys
