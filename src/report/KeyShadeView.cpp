/*
 * Draws the practice keyboard as a picture with each key coloured by how often it is missed or,
 * when the data says so, by how slowly it is hit. setWeakKeys() stores the figures and asks for a
 * repaint, and paintEvent() passes them to paintKeyboard(). That method works from its arguments
 * alone, so it can fill an area of any painter, not just this widget. Grey marks a key without
 * measurements, which keeps it apart from a white key that did well.
 */
#include "report/KeyShadeView.h"

#include "practice/KeyboardModel.h"
#include "practice/KeyboardPanel.h"

#include <QPainter>

namespace {

// The key boxes as the practice window places them from (0, 0), all of them: the picture is as
// large as their union, so the last box of a row never reaches past the area it is drawn in.
const QRectF& board()
{
    // Worked out on first use and kept, which relies on the box geometry staying fixed. The empty
    // QRect adds nothing to the union.
    static const QRectF all = [] {
        QRect boxes;
        for (int box = 0; box < KeyboardPanel::kKeyBoxes; ++box)
            boxes |= KeyboardPanel::keyBoxGeometry(box, QPoint(0, 0));
        return QRectF(boxes);
    }();
    return all;
}

// A rate of this much or more gets the deepest red: few keys are missed more often than that.
constexpr double kDeepestRate = 0.3;

} // namespace

KeyShadeView::KeyShadeView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Keyboard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void KeyShadeView::setWeakKeys(const WeakKeys& weak)
{
    m_weak = weak;
    update();
}

QSize KeyShadeView::sizeHint() const
{
    return (board().size() * 1.5).toSize() + QSize(8, 8);
}

QSize KeyShadeView::minimumSizeHint() const
{
    // The extra 8 pays for the 4-pixel margin paintEvent() leaves on each side, so at this size
    // the boxes are drawn at scale 1.
    return board().size().toSize() + QSize(8, 8);
}

QColor KeyShadeView::shade(const KeyRate& rate)
{
    if (rate.targets <= 0)
        return QColor(0xD0, 0xD0, 0xD0);
    // White at no misses, then green and blue fade together: a rate of 0.15 is depth 0.5 and
    // leaves both at 0.6, and from 0.3 upwards they stay at 0.2.
    const double depth = qBound(0.0, rate.rate / kDeepestRate, 1.0);
    return QColor::fromRgbF(1.0f, float(1.0 - 0.8 * depth), float(1.0 - 0.8 * depth));
}

QColor KeyShadeView::speedShade(const KeyRate& rate, double medianMs)
{
    if (rate.timedHits <= 0 || medianMs <= 0)
        return QColor(0xD0, 0xD0, 0xD0);
    // Only time beyond the median counts: with a median of 200 ms, a mean of 300 gives depth 0.5,
    // 400 or more the deepest blue, and 200 or less white.
    const double depth = qBound(0.0, rate.meanMs / medianMs - 1.0, 1.0);
    return QColor::fromRgbF(float(1.0 - 0.8 * depth), float(1.0 - 0.6 * depth), 1.0f);
}

void KeyShadeView::paintKeyboard(QPainter& painter, const QRectF& area, const WeakKeys& weak)
{
    const QRectF& boxes = board();
    // The smaller ratio keeps the keys' proportions, and the space left over is split evenly.
    // Boxes of 300 by 100 in an area of 600 by 300 are doubled, with 50 free above and below.
    const double scale = std::min(area.width() / boxes.width(), area.height() / boxes.height());
    const QPointF origin(area.left() + (area.width() - boxes.width() * scale) / 2 - boxes.left() * scale,
                         area.top() + (area.height() - boxes.height() * scale) / 2 - boxes.top() * scale);
    painter.save();
    // Translation comes before scaling because origin is already in the caller's units.
    painter.translate(origin);
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont capFont = painter.font();
    capFont.setPixelSize(13);
    capFont.setBold(true);
    QFont rateFont = painter.font();
    rateFont.setPixelSize(8);
    for (int box = 0; box < KeyboardPanel::kKeyBoxes; ++box) {
        const QRectF key =
            QRectF(KeyboardPanel::keyBoxGeometry(box, QPoint(0, 0))).adjusted(1.5, 1.5, -1.5, -1.5);
        // Boxes count from 0 but keys from 1. A box past kKeyCount has no entry in weak.keys, so
        // it gets a default rate and is drawn without cap or number.
        const int keyIndex = box + 1;
        const KeyRate rate =
            keyIndex <= KeyboardModel::kKeyCount ? weak.keys[static_cast<size_t>(keyIndex)] : KeyRate{};
        painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8));
        painter.setBrush(weak.bySpeed ? speedShade(rate, weak.medianMs) : shade(rate));
        painter.drawRoundedRect(key, 3, 3);
        if (keyIndex > KeyboardModel::kKeyCount)
            continue;
        painter.setPen(Qt::black);
        painter.setFont(capFont);
        painter.drawText(key.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                         ReportFigures::keyCap(keyIndex));
        // The same conditions as the grey shades, so an unmeasured key shows no misleading 0. The
        // number is the mean in milliseconds or the miss rate in percent, 0.12 giving 12.
        if (weak.bySpeed ? rate.timedHits > 0 : rate.targets > 0) {
            painter.setFont(rateFont);
            painter.drawText(key.adjusted(0, 0, -2, -1), Qt::AlignRight | Qt::AlignBottom,
                             QString::number(qRound(weak.bySpeed ? rate.meanMs : rate.rate * 100)));
        }
    }
    painter.restore();
}

void KeyShadeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintKeyboard(painter, QRectF(rect()).adjusted(4, 4, -4, -4), m_weak);
}
