#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>

#include <cstdint>
#include <optional>

class QPainter;
class QWidget;

// The ten values of a window's drawing state that SetDrawState keeps while a bevel is drawn.
// The scale values and the current point are whole numbers: they are rounded (halves to even)
// when saved.
struct SavedDrawState
{
    int16_t drawMode = 13;
    int16_t drawStyle = 0;
    int16_t drawWidth = 1;
    int16_t scaleMode = 3;
    int16_t scaleLeft = 0;
    int16_t scaleWidth = 0;
    int16_t scaleTop = 0;
    int16_t scaleHeight = 0;
    int16_t currentX = 0;
    int16_t currentY = 0;

    bool operator==(const SavedDrawState&) const = default;
};

// A window's surface during one paint: a QPainter on the window plus the window's drawing state
// (draw mode, style, width, coordinate scale and current point), which decides how lines land.
// Create one in paintEvent:
//     QPainter painter(this);
//     DrawSurface surface(painter, *this);
//     DrawBevel(surface, *List1, -3);
// The painter's own state is put back when the surface goes away.
//
// Draw modes are the sixteen ways a pen colour P meets a pixel D: 1 black, 2 not(P or D),
// 3 D and not P, 4 not P, 5 P and not D, 6 not D, 7 P xor D, 8 not(P and D), 9 P and D,
// 10 not(P xor D), 11 D (nothing drawn), 12 D or not P, 13 P (the default), 14 P or not D,
// 15 P or D, 16 white. Draw styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot,
// 5 invisible, 6 solid. Scale modes: 0 user-defined (scale left/top/width/height), 1 twips
// (15 to a pixel), 2 points, 3 pixels (the default), 4 characters (120 x 240 twips),
// 5 inches, 6 millimetres, 7 centimetres. Choosing a scale mode other than 0 puts scale left and
// top at 0 and scale width and height at the client size in that unit; setting any of the four
// scale values makes the scale user-defined. Out-of-range values, a zero scale width or height
// and a draw width below 1 are ignored, so a bad value can never divide by zero.
// The current point keeps its place on the window when the scale changes.
class DrawSurface
{
public:
    DrawSurface(QPainter& painter, const QWidget& window);
    ~DrawSurface();
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    const QWidget& window() const { return m_window; }

    int16_t drawMode() const { return m_drawMode; }
    void setDrawMode(int16_t mode);
    int16_t drawStyle() const { return m_drawStyle; }
    void setDrawStyle(int16_t style);
    int16_t drawWidth() const { return m_drawWidth; }
    void setDrawWidth(int16_t width);

    int16_t scaleMode() const { return m_scaleMode; }
    void setScaleMode(int16_t mode);
    double scaleLeft() const { return m_scaleLeft; }
    void setScaleLeft(double left);
    double scaleTop() const { return m_scaleTop; }
    void setScaleTop(double top);
    double scaleWidth() const;
    void setScaleWidth(double width);
    double scaleHeight() const;
    void setScaleHeight(double height);

    double currentX() const;
    void setCurrentX(double x);
    double currentY() const;
    void setCurrentY(double y);

    // A straight line in the current scale, drawn in the current mode, style and width; both end
    // pixels are set. The current point moves to the end.
    void line(double x1, double y1, double x2, double y2, const QColor& colour);
    // The same from the current point.
    void lineTo(double x, double y, const QColor& colour);

    // The control's rectangle in this window's client area, in pixels; none when the control
    // does not lie on this window.
    std::optional<QRect> controlRect(const QWidget& control) const;

    // The one record SetDrawState saves into and restores from.
    SavedDrawState& savedDrawState() { return m_saved; }

private:
    QPointF toPixels(double x, double y) const;
    double clientWidth() const;
    double clientHeight() const;

    QPainter& m_painter;
    const QWidget& m_window;
    int16_t m_drawMode = 13;
    int16_t m_drawStyle = 0;
    int16_t m_drawWidth = 1;
    int16_t m_scaleMode = 3;
    double m_scaleLeft = 0;
    double m_scaleTop = 0;
    double m_pixelsPerUnitX = 1;
    double m_pixelsPerUnitY = 1;
    QPointF m_current; // in pixels
    SavedDrawState m_saved;
};

// Bevel colours. Dark is the palette's Dark role, the colour of a button's shadow side on the
// desktop (QPalette::Shadow is the darker outer shadow, not the one wanted here); the active
// colour group is used so a frame does not change when its window loses the focus.
inline const QColor kBevelLight{0xFF, 0xFF, 0xFF};
QColor bevelDark(const QWidget& window);

// Half-to-even rounding into 16 bits, as the saved drawing state keeps its values; out-of-range
// values are held at the nearest 16-bit limit.
int16_t roundToWhole(double value);

// mode >= 1: saves the window's drawing state into its SavedDrawState and switches the window to
// plain pixels (mode 13, style 0, width 1, scale 3). Any other mode: puts the saved state back.
void SetDrawState(DrawSurface& window, int16_t mode);

// Rings 1..|depth| just outside the control, innermost first; raised (light top and left) when
// depth > 0, sunken otherwise. Each ring is one path from its top-right corner leftwards, down,
// right and up again; the last line sets its end pixel, so the top-right corner of every ring
// takes the bottom-right colour. The window must already be in plain pixels.
void BevelLines(DrawSurface& window, const QWidget& control, int16_t depth);

// SetDrawState 1, BevelLines, SetDrawState -1: the window's drawing state is as before, the
// user-defined scale and current point as whole numbers. Call from paintEvent for each framed
// control placed on the window.
void DrawBevel(DrawSurface& window, const QWidget& control, int16_t depth);
