/*
 * Builds the keyboard picture from small child widgets, each with a pixel buffer of its own;
 * drawing copies a rectangle of a source image into that buffer and schedules a repaint. The
 * constructor loads the source images first, because the sheet for wrong keys is computed from the
 * chosen tile sheet, and then creates the boxes. Later copy calls find the box by number, skip a
 * null result, and pick the image by using the enum value as array index.
 */
#include "practice/KeyboardPanel.h"

#include "look/AssetImages.h"

#include <QPainter>
#include <QWidget>

namespace {

constexpr int kPitch = 32;
constexpr int kBoxSize = 33;
constexpr int kTallBoxHeight = 65;
constexpr int kRowShift = 16;
constexpr int kThumbGap = 16;

AssetImages::Asset assetOf(ImageSource source)
{
    switch (source) {
    case ImageSource::TileSheet:
        return AssetImages::Asset::TileSheet;
    case ImageSource::ShortFinger:
        return AssetImages::Asset::ShortFinger;
    case ImageSource::ShortFingerLit:
        return AssetImages::Asset::ShortFingerLit;
    case ImageSource::TallFinger:
        return AssetImages::Asset::TallFinger;
    case ImageSource::TallFingerLit:
        return AssetImages::Asset::TallFingerLit;
    case ImageSource::Thumb:
        return AssetImages::Asset::Thumb;
    // Not requested by the constructor, which computes this image itself.
    case ImageSource::MissedTiles:
        return AssetImages::Asset::TileSheet;
    }
    return AssetImages::Asset::TileSheet;
}

// A picture box: black, showing its own copy of the pixels put into it. On a screen of more than
// one device pixel per pixel it holds its pixels at that scale, so double-size sources keep every
// device pixel; rectangles are given in pixels of the plain pictures either way.
class PictureBox final : public QWidget
{
public:
    PictureBox(QWidget& window, const QString& name, const QRect& geometry, int scale) : QWidget(&window)
    {
        setObjectName(name);
        setGeometry(geometry);
        // Qt skips erasing the background, so paintEvent has to cover the whole widget; the buffer
        // has the widget's size for that reason.
        setAttribute(Qt::WA_OpaquePaintEvent);
        // At scale 2 a 33 x 33 box holds 66 x 66 pixels, while painters still use 33 x 33
        // coordinates.
        m_pixels = QImage(geometry.size() * scale, QImage::Format_RGB32);
        m_pixels.setDevicePixelRatio(scale);
        m_pixels.fill(Qt::black);
        show();
    }

    void copyFrom(const QImage& source, const QRect& sourceRect)
    {
        QPainter painter(&m_pixels);
        // Replaces the old pixels instead of blending, so an earlier picture can't show through
        // transparent parts.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        const qreal ratio = source.devicePixelRatio();
        if (ratio == 1 && m_pixels.devicePixelRatio() == 1) {
            painter.drawImage(QPoint(0, 0), source, sourceRect);
        } else {
            // The source rectangle must be in the image's own pixels: at ratio 2, a tile at (32,
            // 96) is read from (64, 192), 64 x 64.
            const QRectF from(QPointF(sourceRect.topLeft()) * ratio, QSizeF(sourceRect.size()) * ratio);
            painter.drawImage(QRectF(QPointF(0, 0), QSizeF(sourceRect.size())), source, from);
        }
        painter.end();
        update();
    }

    void store(const QImage& picture)
    {
        // A 32-pixel picture doesn't fill a 33-pixel box, so clearing first removes what an
        // earlier copy left outside it.
        m_pixels.fill(Qt::black);
        copyFrom(picture, QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, m_pixels);
    }

private:
    QImage m_pixels;
};

// The tile sheet with the lit set's yellow turned red: the same legends and borders (white and
// green stay), so a wrong key reads as clearly as the lit one and is not taken for it.
QImage missedTiles(const QImage& tiles)
{
    // One 32-bit value per pixel makes the QRgb cast below valid.
    QImage out = tiles.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            // Yellow (255, 255, 0) becomes (255, 63, 0); white fails because its blue is as high,
            // green because it has no red.
            if (r > 2 * b && g > 2 * b && r > 48)
                line[x] = qRgb(r, g / 4, b);
        }
    }
    return out;
}

} // namespace

KeyboardPanel::KeyboardPanel(QWidget& window, QPoint keyOrigin, QPoint fingerOrigin,
                             const AssetImages& assets, bool kanaLegends)
{
    const int scale = window.devicePixelRatioF() > 1 ? 2 : 1;
    for (ImageSource source : {ImageSource::TileSheet, ImageSource::ShortFinger, ImageSource::ShortFingerLit,
                               ImageSource::TallFinger, ImageSource::TallFingerLit, ImageSource::Thumb})
        m_sources[static_cast<size_t>(source)] = assets.image(assetOf(source), scale);
    // Must precede missedTiles, so that wrong keys show the same legends.
    if (kanaLegends)
        m_sources[static_cast<size_t>(ImageSource::TileSheet)] =
            assets.image(AssetImages::Asset::KanaTileSheet, scale);
    m_sources[static_cast<size_t>(ImageSource::MissedTiles)] =
        missedTiles(m_sources[static_cast<size_t>(ImageSource::TileSheet)]);

    // Later siblings lie on top, so a box covers the pixel line it shares with its left neighbour.
    for (int box = 0; box < kKeyBoxes; ++box) {
        m_keyBoxes[static_cast<size_t>(box)] = new PictureBox(window, QStringLiteral("Picture1(%1)").arg(box),
                                                              keyBoxGeometry(box, keyOrigin), scale);
    }
    for (int finger = 0; finger < kFingerBoxes; ++finger) {
        m_fingerBoxes[static_cast<size_t>(finger)] = new PictureBox(
            window, QStringLiteral("Yubi(%1)").arg(finger), fingerBoxGeometry(finger, fingerOrigin), scale);
    }
}

void KeyboardPanel::copyToKeyBox(int box, ImageSource source, const QRect& sourceRect)
{
    // The cast holds because the constructor stores nothing but PictureBox objects in these
    // arrays.
    if (auto* target = static_cast<PictureBox*>(keyBox(box)))
        target->copyFrom(sourceImage(source), sourceRect);
}

void KeyboardPanel::copyToFingerBox(int finger, ImageSource source, const QRect& sourceRect)
{
    if (auto* target = static_cast<PictureBox*>(fingerBox(finger)))
        target->copyFrom(sourceImage(source), sourceRect);
}

void KeyboardPanel::setStoredFinger(int finger, ImageSource source)
{
    if (auto* target = static_cast<PictureBox*>(fingerBox(finger)))
        target->store(sourceImage(source));
}

QWidget* KeyboardPanel::keyBox(int box) const
{
    return box >= 0 && box < kKeyBoxes ? m_keyBoxes[static_cast<size_t>(box)] : nullptr;
}

QWidget* KeyboardPanel::fingerBox(int finger) const
{
    return finger >= 0 && finger < kFingerBoxes ? m_fingerBoxes[static_cast<size_t>(finger)] : nullptr;
}

QRect KeyboardPanel::keyBoxGeometry(int box, QPoint keyOrigin)
{
    if (box < 0 || box >= kKeyBoxes)
        return {};
    const KeyboardModel::Key& key = KeyboardModel::Keys[static_cast<size_t>(box)];
    // With origin (32, 72), box 26 ("S", row 2, column 1) lies at x = 32 + 32 + 32 = 96, y = 72 +
    // 64 = 136.
    return {keyOrigin.x() + kRowShift * key.row + kPitch * key.column, keyOrigin.y() + kPitch * key.row,
            kBoxSize, kBoxSize};
}

QRect KeyboardPanel::fingerBoxGeometry(int finger, QPoint fingerOrigin)
{
    const int left = fingerOrigin.x() + kPitch * finger + (finger >= kFingerBoxes / 2 ? kThumbGap : 0);
    if (KeyboardModel::FingerPicture(finger) == KeyboardModel::kTallFingerPicture)
        return {left, fingerOrigin.y(), kBoxSize, kTallBoxHeight};
    // One pitch lower, so with origin y 208 both kinds end at 273: 208 + 65 and 240 + 33.
    return {left, fingerOrigin.y() + kPitch, kBoxSize, kBoxSize};
}

const QImage& KeyboardPanel::sourceImage(ImageSource source) const
{
    // A new ImageSource value needs a larger m_sources, whose size is written out as a number.
    return m_sources[static_cast<size_t>(source)];
}
