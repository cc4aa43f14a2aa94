/*
 * Draws raised or sunken edges around a control onto its window, through a drawing surface that
 * has a current point, a draw mode, style and width, and a scale. DrawBevel saves the surface's
 * settings with SetDrawState, which also switches to solid one-pixel lines in pixel units, lets
 * BevelLines draw the rings and then restores the settings. DrawSurface turns coordinates of the
 * current scale into pixels and paints with QPainter. Save and restore share one slot in the
 * surface, so they must come in pairs and not nest.
 */
#include "look/Bevel.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int16_t kUserScale = 0;
constexpr int16_t kPixelScale = 3;
constexpr double kTwipsPerPixel = 15.0;

struct ScaleUnit
{
    double twipsX;
    double twipsY;
};

// Twips per unit of scale modes 1..7; 1440 twips make an inch.
constexpr std::array<ScaleUnit, 7> kScaleUnits{{
    {1.0, 1.0},                       // twips
    {20.0, 20.0},                     // points
    {kTwipsPerPixel, kTwipsPerPixel}, // pixels
    {120.0, 240.0},                   // characters
    {1440.0, 1440.0},                 // inches
    {1440.0 / 25.4, 1440.0 / 25.4},   // millimetres
    {1440.0 / 2.54, 1440.0 / 2.54},   // centimetres
}};

// Draw modes 1..16 as QPainter operations; the pen is the source, the pixel the destination.
constexpr std::array<QPainter::CompositionMode, 16> kDrawModes{
    QPainter::RasterOp_ClearDestination,           // 1 black
    QPainter::RasterOp_NotSourceAndNotDestination, // 2 not (P or D)
    QPainter::RasterOp_NotSourceAndDestination,    // 3 D and not P
    QPainter::RasterOp_NotSource,                  // 4 not P
    QPainter::RasterOp_SourceAndNotDestination,    // 5 P and not D
    QPainter::RasterOp_NotDestination,             // 6 not D
    QPainter::RasterOp_SourceXorDestination,       // 7 P xor D
    QPainter::RasterOp_NotSourceOrNotDestination,  // 8 not (P and D)
    QPainter::RasterOp_SourceAndDestination,       // 9 P and D
    QPainter::RasterOp_NotSourceXorDestination,    // 10 not (P xor D)
    QPainter::CompositionMode_Destination,         // 11 nothing
    QPainter::RasterOp_NotSourceOrDestination,     // 12 D or not P
    QPainter::CompositionMode_Source,              // 13 P
    QPainter::RasterOp_SourceOrNotDestination,     // 14 P or not D
    QPainter::RasterOp_SourceOrDestination,        // 15 P or D
    QPainter::RasterOp_SetDestination,             // 16 white
};

// Indexed by the draw style from 0, unlike the draw modes, which count from 1 and need the - 1 at
// look-up. Style 5 draws nothing and style 6 is solid like style 0.
constexpr std::array<Qt::PenStyle, 7> kDrawStyles{
    Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::NoPen, Qt::SolidLine,
};

} // namespace

// Saves the painter's state for the destructor to restore, so the painter must outlive this object
// and any later save on it must be undone before then. Without antialiasing the lines cover whole
// pixels.
DrawSurface::DrawSurface(QPainter& painter, const QWidget& window) : m_painter(painter), m_window(window)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
}

DrawSurface::~DrawSurface()
{
    m_painter.restore();
}

// A number outside 1..16 is ignored and the old mode stays, so lineTo() can index the table
// without a check; the style and width setters guard their ranges the same way.
void DrawSurface::setDrawMode(int16_t mode)
{
    if (mode >= 1 && mode <= static_cast<int16_t>(kDrawModes.size()))
        m_drawMode = mode;
}

void DrawSurface::setDrawStyle(int16_t style)
{
    if (style >= 0 && style < static_cast<int16_t>(kDrawStyles.size()))
        m_drawStyle = style;
}

void DrawSurface::setDrawWidth(int16_t width)
{
    if (width >= 1)
        m_drawWidth = width;
}

void DrawSurface::setScaleMode(int16_t mode)
{
    if (mode < kUserScale || mode > static_cast<int16_t>(kScaleUnits.size()))
        return;
    m_scaleMode = mode;
    // Mode 0 only marks the scale as the user's own and keeps the origin and units in force, so
    // that they can be set one by one afterwards.
    if (mode == kUserScale)
        return;
    const ScaleUnit& unit = kScaleUnits[static_cast<size_t>(mode - 1)];
    m_scaleLeft = 0;
    m_scaleTop = 0;
    m_pixelsPerUnitX = kTwipsPerPixel / unit.twipsX;
    m_pixelsPerUnitY = kTwipsPerPixel / unit.twipsY;
}

// Moving the origin has to make this a user scale, because SetDrawState records the origin for
// that mode alone and would otherwise lose it.
void DrawSurface::setScaleLeft(double left)
{
    m_scaleLeft = left;
    m_scaleMode = kUserScale;
}

void DrawSurface::setScaleTop(double top)
{
    m_scaleTop = top;
    m_scaleMode = kUserScale;
}

double DrawSurface::scaleWidth() const
{
    return clientWidth() / m_pixelsPerUnitX;
}

void DrawSurface::setScaleWidth(double width)
{
    // Zero or a non-finite width would leave no usable scale, so the old one stays. In a window
    // 300 pixels wide a width of 100 gives 3 pixels per unit; a negative width turns the axis
    // round.
    if (width == 0 || !std::isfinite(width))
        return;
    m_pixelsPerUnitX = clientWidth() / width;
    m_scaleMode = kUserScale;
}

double DrawSurface::scaleHeight() const
{
    return clientHeight() / m_pixelsPerUnitY;
}

void DrawSurface::setScaleHeight(double height)
{
    if (height == 0 || !std::isfinite(height))
        return;
    m_pixelsPerUnitY = clientHeight() / height;
    m_scaleMode = kUserScale;
}

// The point is stored in pixels and converted when read, so a change of scale leaves it on the
// same spot of the window but gives it another number.
double DrawSurface::currentX() const
{
    return m_scaleLeft + m_current.x() / m_pixelsPerUnitX;
}

void DrawSurface::setCurrentX(double x)
{
    m_current.setX(toPixels(x, 0).x());
}

double DrawSurface::currentY() const
{
    return m_scaleTop + m_current.y() / m_pixelsPerUnitY;
}

void DrawSurface::setCurrentY(double y)
{
    m_current.setY(toPixels(0, y).y());
}

void DrawSurface::line(double x1, double y1, double x2, double y2, const QColor& colour)
{
    m_current = toPixels(x1, y1);
    lineTo(x2, y2, colour);
}

void DrawSurface::lineTo(double x, double y, const QColor& colour)
{
    const QPointF end = toPixels(x, y);
    const Qt::PenStyle style = kDrawStyles[static_cast<size_t>(m_drawStyle)];
    if (style != Qt::NoPen) {
        // The square cap of an unscaled one-pixel pen sets both end pixels.
        m_painter.setPen(QPen(colour, m_drawWidth, style, Qt::SquareCap, Qt::MiterJoin));
        m_painter.setCompositionMode(kDrawModes[static_cast<size_t>(m_drawMode - 1)]);
        // Rounding happens only for the drawing; m_current keeps the fraction, so a chain of
        // lineTo() calls does not add up rounding errors.
        m_painter.drawLine(m_current.toPoint(), end.toPoint());
    }
    // The point moves even when the style draws nothing, so the next line still starts from this
    // end.
    m_current = end;
}

std::optional<QRect> DrawSurface::controlRect(const QWidget& control) const
{
    if (control.parentWidget() == &m_window)
        return control.geometry();
    // The geometry of a control nested deeper is relative to its own parent, so its corner is
    // mapped to the window; a control outside the window has no rectangle here.
    if (!m_window.isAncestorOf(&control))
        return std::nullopt;
    return QRect(control.mapTo(&m_window, QPoint(0, 0)), control.size());
}

QPointF DrawSurface::toPixels(double x, double y) const
{
    return {(x - m_scaleLeft) * m_pixelsPerUnitX, (y - m_scaleTop) * m_pixelsPerUnitY};
}

// A window of no size still has a one-pixel scale, so no scale value divides by zero.
double DrawSurface::clientWidth() const
{
    return std::max(1, m_window.width());
}

double DrawSurface::clientHeight() const
{
    return std::max(1, m_window.height());
}

// Taken from the active colour group, so the shade stays the same when the window loses the focus.
QColor bevelDark(const QWidget& window)
{
    return window.palette().color(QPalette::Active, QPalette::Dark);
}

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values beyond
// 16 bits, infinities included, end at -32768 or 32767.
int16_t roundToWhole(double value)
{
    if (std::isnan(value))
        return 0;
    constexpr double low = std::numeric_limits<int16_t>::min();
    constexpr double high = std::numeric_limits<int16_t>::max();
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0))
        whole += 1;
    return static_cast<int16_t>(std::clamp(whole, low, high));
}

void SetDrawState(DrawSurface& window, int16_t mode)
{
    SavedDrawState& saved = window.savedDrawState();
    if (mode >= 1) {
        saved.drawMode = window.drawMode();
        saved.drawStyle = window.drawStyle();
        saved.drawWidth = window.drawWidth();
        saved.scaleMode = window.scaleMode();
        // Only a user scale needs its origin and extent kept, since for the other modes
        // setScaleMode() sets them from the mode number alone. The values are rounded, so an
        // origin of 0.4 comes back as 0.
        if (saved.scaleMode == kUserScale) {
            saved.scaleLeft = roundToWhole(window.scaleLeft());
            saved.scaleWidth = roundToWhole(window.scaleWidth());
            saved.scaleTop = roundToWhole(window.scaleTop());
            saved.scaleHeight = roundToWhole(window.scaleHeight());
        }
        saved.currentX = roundToWhole(window.currentX());
        saved.currentY = roundToWhole(window.currentY());
        window.setDrawMode(13);
        window.setDrawStyle(0);
        window.setDrawWidth(1);
        // From here one unit is one pixel with the origin at the window's corner, which fits the
        // pixel rectangle that controlRect() gives.
        window.setScaleMode(kPixelScale);
        return;
    }
    window.setDrawMode(saved.drawMode);
    window.setDrawStyle(saved.drawStyle);
    window.setDrawWidth(saved.drawWidth);
    window.setScaleMode(saved.scaleMode);
    if (saved.scaleMode == kUserScale) {
        window.setScaleLeft(saved.scaleLeft);
        window.setScaleWidth(saved.scaleWidth);
        window.setScaleTop(saved.scaleTop);
        window.setScaleHeight(saved.scaleHeight);
    }
    // The current point comes last, because its setters read the value in the scale then in force.
    window.setCurrentX(saved.currentX);
    window.setCurrentY(saved.currentY);
}

void BevelLines(DrawSurface& window, const QWidget& control, int16_t depth)
{
    const QColor light = kBevelLight;
    const QColor dark = bevelDark(window.window());
    // A positive depth looks raised, with light on the top and left; a negative one swaps the
    // colours and looks sunken.
    const QColor& topLeft = depth > 0 ? light : dark;
    const QColor& bottomRight = depth > 0 ? dark : light;

    const std::optional<QRect> area = window.controlRect(control);
    if (!area)
        return;
    const int left = area->left();
    const int top = area->top();
    // The last pixel inside the control: left 10 and width 20 give right 29, so ring 1 runs from x
    // = 9 to x = 30, just outside it.
    const int right = left + area->width() - 1;
    const int bottom = top + area->height() - 1;

    const int rings = std::abs(static_cast<int>(depth));
    // Each ring is one stroke round the control, every lineTo() going on from the last end. The
    // bottom and right sides come second, so their colour takes the shared corners at the lower
    // left and upper right. Depth 0 draws no ring.
    for (int k = 1; k <= rings; ++k) {
        window.line(right + k, top - k, left - k, top - k, topLeft);
        window.lineTo(left - k, bottom + k, topLeft);
        window.lineTo(right + k, bottom + k, bottomRight);
        window.lineTo(right + k, top - k, bottomRight);
    }
}

void DrawBevel(DrawSurface& window, const QWidget& control, int16_t depth)
{
    SetDrawState(window, 1);
    // BevelLines() returns early for a control outside the window; the restore still follows
    // because it stands here and not there.
    BevelLines(window, control, depth);
    SetDrawState(window, -1);
}
