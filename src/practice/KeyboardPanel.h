#pragma once

#include "practice/KeyboardDisplay.h"
#include "practice/KeyboardModel.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <array>

class AssetImages;
class QWidget;

// The keyboard picture of a practice window: 48 key boxes "Picture1(0)".."Picture1(47)" and ten
// finger boxes "Yubi(0)".."Yubi(9)", created as children of the window at the window's client
// coordinates, filled by plain pixel copies from the seven image sources (one made here from the tile sheet).
// The sources are taken from the assets once and kept for the panel's life. Each box keeps what was last
// copied into it and paints from that, so covering and uncovering the window loses nothing. A finger box
// keeps its stored picture beneath: a lit copy is drawn over it until the next setStoredFinger.
// The boxes belong to the window; the panel must not outlive it.
//     KeyboardPanel panel(*this, KeyboardPanel::kPositionKeys, KeyboardPanel::kPositionFingers, assets);
class KeyboardPanel final : public KeyboardSurface
{
public:
    static constexpr int kKeyBoxes = KeyboardModel::kKeyBoxCount;
    static constexpr int kFingerBoxes = KeyboardModel::kFingerCount;
    // Where the two practice windows put the top-left corners of key box 0 and of the fingers.
    static constexpr QPoint kPositionKeys{32, 72};
    static constexpr QPoint kPositionFingers{72, 208};
    static constexpr QPoint kWordKeys{16, 120};
    static constexpr QPoint kWordFingers{64, 264};

    // With kanaLegends the keys show the JIS kana legends (the tile sheet of the かな input).
    KeyboardPanel(QWidget& window, QPoint keyOrigin, QPoint fingerOrigin, const AssetImages& assets,
                  bool kanaLegends = false);
    Q_DISABLE_COPY_MOVE(KeyboardPanel)
    ~KeyboardPanel() override = default;

    // Out-of-range box or finger numbers are ignored.
    void copyToKeyBox(int box, ImageSource source, const QRect& sourceRect) override;
    void copyToFingerBox(int finger, ImageSource source, const QRect& sourceRect) override;
    void setStoredFinger(int finger, ImageSource source) override;

    QWidget* keyBox(int box) const;
    QWidget* fingerBox(int finger) const;

    // Each key at its row and column of the keyboard table, at a 32-pixel pitch, each row 16 pixels
    // right of the one above; boxes are 33 x 33, so neighbours overlap by one pixel.
    static QRect keyBoxGeometry(int box, QPoint keyOrigin);
    // Fingers drawn from the tall picture 33 x 65, the little fingers and thumbs 33 x 33, bottoms in
    // line; a 16-pixel gap between the thumbs.
    static QRect fingerBoxGeometry(int finger, QPoint fingerOrigin);

private:
    const QImage& sourceImage(ImageSource source) const;

    std::array<QImage, 7> m_sources;
    std::array<QWidget*, kKeyBoxes> m_keyBoxes{};
    std::array<QWidget*, kFingerBoxes> m_fingerBoxes{};
};
