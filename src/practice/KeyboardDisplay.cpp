/*
 * Draws the practice keyboard by choosing, for each key and finger, which picture and which part
 * of it the surface copies into a box. Keys are given by number and fingers by the character they
 * type. The last finger drawn is also written to the caller's number, which is held by reference
 * and so must outlive this object.
 */
#include "practice/KeyboardDisplay.h"

#include "practice/KeyboardModel.h"

#include <QSize>

using namespace KeyboardModel;

namespace {

QRect tileRect(int keyIndex, TileSet set)
{
    return QRect(TileOrigin(keyIndex, set), QSize(kTileSize, kTileSize));
}

} // namespace

KeyboardDisplay::KeyboardDisplay(KeyboardSurface& surface, int16_t& fingerNo)
    : m_surface(surface), m_fingerNo(fingerNo)
{}

ImageSource KeyboardDisplay::storedFingerSource(int finger)
{
    const std::optional<int> picture = FingerPicture(finger);
    // A finger without a picture number is a thumb, which has an image of its own.
    if (!picture)
        return ImageSource::Thumb;
    return *picture == kShortFingerPicture ? ImageSource::ShortFinger : ImageSource::TallFinger;
}

void KeyboardDisplay::ShowKeyNormal(int keyIndex)
{
    if (keyIndex < 1 || keyIndex > kKeyBoxCount)
        return;
    // Keys count from 1 and boxes from 0, so key 13 is drawn in box 12. A number outside the range
    // is ignored.
    m_surface.copyToKeyBox(keyIndex - 1, ImageSource::TileSheet, tileRect(keyIndex, TileSet::Normal));
}

void KeyboardDisplay::ShowKeyLit(int keyIndex)
{
    // The blank key (48) has no lit tile and is never a target, but in かな input.
    if (keyIndex < 1 || keyIndex > (m_roKeyIsAKey ? kKeyBoxCount : kKeyCount))
        return;
    m_surface.copyToKeyBox(keyIndex - 1, ImageSource::TileSheet, tileRect(keyIndex, TileSet::Lit));
}

void KeyboardDisplay::ShowKeyMissed(int keyIndex)
{
    if (keyIndex < 1 || keyIndex > (m_roKeyIsAKey ? kKeyBoxCount : kKeyCount))
        return;
    // The missed tiles are cut out with the lit tiles' rectangles, so both images must have the
    // same arrangement. A key without a lit tile has none here either, hence the same bound as in
    // ShowKeyLit().
    m_surface.copyToKeyBox(keyIndex - 1, ImageSource::MissedTiles, tileRect(keyIndex, TileSet::Lit));
}

void KeyboardDisplay::ShowFingerNormal(QChar character)
{
    showFinger(character, false);
}

void KeyboardDisplay::ShowFingerLit(QChar character)
{
    showFinger(character, true);
}

void KeyboardDisplay::showFinger(QChar character, bool lit)
{
    // A character off the keyboard has no finger: FingerNo keeps its value and nothing is drawn.
    // Copying 32 rows into the kept finger's box would leave a tall finger half lit.
    const std::optional<int> finger = FingerOfCharacter(character);
    if (!finger)
        return;
    // Set for normal and lit drawing alike, so it names the finger drawn last, not necessarily a
    // lit one.
    m_fingerNo = int16_t(*finger);
    const bool shortFinger = FingerPicture(*finger) == kShortFingerPicture;
    const ImageSource source = shortFinger ? (lit ? ImageSource::ShortFingerLit : ImageSource::ShortFinger)
                                           : (lit ? ImageSource::TallFingerLit : ImageSource::TallFinger);
    m_surface.copyToFingerBox(*finger, source, QRect(0, 0, kTileSize, FingerCopyHeight(finger)));
}

void KeyboardDisplay::ResetKeyboard()
{
    for (int key = 1; key <= kKeyBoxCount; ++key)
        ShowKeyNormal(key);
    // Fingers count from 0, unlike the keys. They are set as stored pictures here, and FingerNo is
    // not touched.
    for (int finger = 0; finger < kFingerCount; ++finger)
        m_surface.setStoredFinger(finger, storedFingerSource(finger));
}

void KeyboardDisplay::RepaintKeyboard(int keyIndex, QChar character)
{
    for (int key = 1; key <= kKeyBoxCount; ++key)
        ShowKeyNormal(key);
    // The lit key has to come after the loop, which would otherwise cover it with its normal tile.
    // With key 0 no key is lit.
    ShowKeyLit(keyIndex);
    ShowFingerLit(character);
}
