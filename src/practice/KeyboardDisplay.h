#pragma once

#include <QChar>
#include <QRect>

#include <cstdint>

// The seven image sources of a practice window's keyboard picture.
enum class ImageSource
{
    TileSheet,      // Picture2, 640 x 400
    ShortFinger,    // cYubi(0), 32 x 32
    ShortFingerLit, // rYubi(0), 32 x 32
    TallFinger,     // cYubi(1), 32 x 64
    TallFingerLit,  // rYubi(1), 32 x 64
    Thumb,          // Picture3, 32 x 32
    MissedTiles,    // the tile sheet with its lit set in the colour of a wrong key
};

// The pixels of the keyboard picture: 48 key boxes and 10 finger boxes that receive plain
// rectangle copies to their top-left corner. Implemented by the practice windows' keyboard
// panel; tests record the copies.
class KeyboardSurface
{
public:
    virtual ~KeyboardSurface() = default;
    virtual void copyToKeyBox(int box, ImageSource source, const QRect& sourceRect) = 0;
    virtual void copyToFingerBox(int finger, ImageSource source, const QRect& sourceRect) = 0;
    // The picture a finger box redraws by itself until a lit copy is drawn over it.
    virtual void setStoredFinger(int finger, ImageSource source) = 0;
};

// The keyboard display operations. They decide nothing: the callers say which key and which
// character's finger to light; the display copies tiles and writes FingerNo.
class KeyboardDisplay
{
public:
    KeyboardDisplay(KeyboardSurface& surface, int16_t& fingerNo);

    void ShowKeyNormal(int keyIndex);
    void ShowKeyLit(int keyIndex);
    // A wrong key, in another colour than the lit one; ShowKeyNormal puts it back.
    void ShowKeyMissed(int keyIndex);
    void ShowFingerNormal(QChar character);
    void ShowFingerLit(QChar character);
    void ResetKeyboard();
    // In かな input the key right of "/" is ろ, a key like any other, with a lit tile of its own.
    void setRoKeyIsAKey(bool isAKey) { m_roKeyIsAKey = isAKey; }
    void RepaintKeyboard(int keyIndex, QChar character);

    // The normal picture a finger box keeps: short finger, tall finger or thumb.
    static ImageSource storedFingerSource(int finger);

private:
    void showFinger(QChar character, bool lit);

    KeyboardSurface& m_surface;
    int16_t& m_fingerNo;
    bool m_roKeyIsAKey = false;
};
