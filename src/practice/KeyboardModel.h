#pragma once

#include <QChar>
#include <QPoint>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>

// What the program knows about the keyboard: the 47 character keys in keyboard order with the
// finger that types each and where it lies, the row groups of the position drill and where each
// key's tile lies on the tile sheet. Key index k is 1-based (1..47, 48 for the blank key); key
// box b = k - 1.
namespace KeyboardModel {

inline constexpr int kKeyCount = 47;
inline constexpr int kBlankKey = 48; // right of "/", no character, never a target
inline constexpr int kKeyBoxCount = 48;
inline constexpr int kFingerCount = 10;
inline constexpr int kTileSize = 32;
inline constexpr int kTilesPerRow = 17;
inline constexpr int kLitSetOffset = 96; // the lit tiles lie three tile rows below the normal ones
inline constexpr int kShortFingerHeight = 32;
inline constexpr int kTallFingerHeight = 64;
inline constexpr int kNoFinger = -1;

// One key box: its character (none for the blank key), the finger that types it, its row from the
// top and its column from the row's left.
struct Key
{
    char16_t character;
    int8_t finger;
    int8_t row;
    int8_t column;
};

// Every key box in keyboard order, key index k at element k - 1. Fingers are numbered left to
// right as drawn: 0 left little .. 4 left thumb, 5 right thumb .. 9 right little. A number-row key
// goes with the upper-row key below it and to its left; "1" also belongs to the left little finger.
// One keyboard row to a paragraph.
// clang-format off
inline constexpr std::array<Key, kKeyBoxCount> Keys{{
    {u'1', 0, 0, 0}, {u'2', 0, 0, 1}, {u'3', 1, 0, 2}, {u'4', 2, 0, 3}, {u'5', 3, 0, 4}, {u'6', 3, 0, 5},
        {u'7', 6, 0, 6}, {u'8', 6, 0, 7}, {u'9', 7, 0, 8}, {u'0', 8, 0, 9}, {u'-', 9, 0, 10}, {u'^', 9, 0, 11},
        {u'\\', 9, 0, 12},
    {u'Q', 0, 1, 0}, {u'W', 1, 1, 1}, {u'E', 2, 1, 2}, {u'R', 3, 1, 3}, {u'T', 3, 1, 4}, {u'Y', 6, 1, 5},
        {u'U', 6, 1, 6}, {u'I', 7, 1, 7}, {u'O', 8, 1, 8}, {u'P', 9, 1, 9}, {u'@', 9, 1, 10}, {u'[', 9, 1, 11},
    {u'A', 0, 2, 0}, {u'S', 1, 2, 1}, {u'D', 2, 2, 2}, {u'F', 3, 2, 3}, {u'G', 3, 2, 4}, {u'H', 6, 2, 5},
        {u'J', 6, 2, 6}, {u'K', 7, 2, 7}, {u'L', 8, 2, 8}, {u';', 9, 2, 9}, {u':', 9, 2, 10}, {u']', 9, 2, 11},
    {u'Z', 0, 3, 0}, {u'X', 1, 3, 1}, {u'C', 2, 3, 2}, {u'V', 3, 3, 3}, {u'B', 3, 3, 4}, {u'N', 6, 3, 5},
        {u'M', 6, 3, 6}, {u',', 7, 3, 7}, {u'.', 8, 3, 8}, {u'/', 9, 3, 9},
        {u'\0', kNoFinger, 3, 10}, // the blank key
}};
// clang-format on

namespace detail {
constexpr std::array<char16_t, kKeyCount> layoutCharacters()
{
    std::array<char16_t, kKeyCount> characters{};
    for (int key = 0; key < kKeyCount; ++key)
        characters[static_cast<size_t>(key)] = Keys[static_cast<size_t>(key)].character;
    return characters;
}
inline constexpr std::array<char16_t, kKeyCount> kLayoutCharacters = layoutCharacters();
} // namespace detail

// The characters of the 47 keys in keyboard order, as the practice keeps them in KeyLayout.
inline constexpr QStringView KeyLayout{detail::kLayoutCharacters.data(), kKeyCount};

struct RowGroup
{
    QStringView listText;
    int16_t FirstKey;
    int16_t LastKey;
};

// Indexed by CourseNo; the list texts are those of the position drill's setup dialog, in order.
inline constexpr std::array<RowGroup, 8> RowGroups{{
    {u"ホームポジション", 26, 37},
    {u"上一段", 14, 25},
    {u"下一段", 38, 47},
    {u"全段", 1, 47},
    {u"最上段", 1, 13},
    {u"ホーム＋上一段", 14, 37},
    {u"ホーム＋下一段", 26, 47},
    {u"ホーム＋上一段＋下一段", 14, 47},
}};

enum class TileSet
{
    Normal,
    Lit
};

// Finger pictures: 0 is the short one (little fingers), 1 the tall one.
inline constexpr int kShortFingerPicture = 0;
inline constexpr int kTallFingerPicture = 1;

// The finger of a key's character, exact and case-sensitive: "q", a blank or "!" have no finger.
std::optional<int> FingerOfCharacter(QChar character);

// The picture a finger is drawn from; none for the thumbs, which are never lit.
constexpr std::optional<int> FingerPicture(int finger)
{
    switch (finger) {
    case 0:
    case 9:
        return kShortFingerPicture;
    case 1:
    case 2:
    case 3:
    case 6:
    case 7:
    case 8:
        return kTallFingerPicture;
    default:
        return std::nullopt;
    }
}

// Rows copied from the finger picture: those of the tall picture for a finger drawn from it, else
// 32 rows (also for a thumb or a character without a finger).
constexpr int FingerCopyHeight(std::optional<int> finger)
{
    return finger && FingerPicture(*finger) == kTallFingerPicture ? kTallFingerHeight : kShortFingerHeight;
}

// Top-left pixel of tile n (1-based; 1..47 the keys, 48 the blank cap) in the normal or lit set.
constexpr QPoint TileOrigin(int tile, TileSet set)
{
    const int x = ((tile - 1) % kTilesPerRow) * kTileSize;
    const int y = ((tile - 1) / kTilesPerRow) * kTileSize + (set == TileSet::Lit ? kLitSetOffset : 0);
    return QPoint(x, y);
}

// The character of key k (1..47); none for the blank key and anything outside the keyboard.
std::optional<QChar> KeyCharacter(int keyIndex);

// Key index 1..47 of a character of KeyLayout, compared exactly (letters in upper case).
std::optional<int> KeyIndexOf(QChar character);

// Upper case for a..z only. The program's text is code page 932, where only these letters have
// another case among the characters a drill can ask for; Unicode's wider folding would turn the
// dotless i or the long s into key letters.
constexpr QChar AsciiUpper(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') ? QChar(char16_t(code - u'a' + u'A')) : character;
}

constexpr QChar AsciiLower(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'A' && code <= u'Z') ? QChar(char16_t(code - u'A' + u'a')) : character;
}

} // namespace KeyboardModel
