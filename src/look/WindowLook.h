#pragma once

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace WindowLook {

enum class Frame
{
    FixedNoControlBox,   // dialogs and practice windows: a caption but no system menu or buttons,
                         // asked of the window manager where the toolkit has no flag for it
    FixedWithControlBox, // the title window: minimise and close, no maximise
    ToolWindow,          // the version window: small caption with a close box only
};

// Sets the caption, the frame, the background colour with the text colour drawn on it (black on a
// light colour, white on a dark one) and a fixed client size. Window sizes are
// given as outer frame sizes; the client size is the outer size less a usual frame, grown where
// needed so that every child control, with a bevel of up to 3 pixels around it, lies wholly inside.
void setUpWindow(QWidget& window, const QString& caption, QSize outerSize, const QColor& background,
                 Frame frame);

// Call after the controls exist: grows the fixed client size to hold every child and its bevel.
void fitClientToChildren(QWidget& window);

// Top = (screen height - window height) / 2, left = (screen width - window width) / 2, outer size.
// The frame is the one the window system reports, or before the window's first show the one the
// window manager says it will draw (none where it cannot tell).
void centreOnScreen(QWidget& window);

// A window that the user can resize, made no larger than the free area of its screen (the
// desktop's panels left out), with room for the frame around it: a size kept from a larger screen,
// or a first size on a small screen at a large scale factor, never reaches past the screen's edge.
void fitOnScreen(QWidget& window);

inline const QColor kDialogGrey{0xC0, 0xC0, 0xC0};
inline const QColor kDisabledGrey{0x80, 0x80, 0x80};

// A control made on the window, named and placed where the layout puts it.
template <typename Control> Control* place(QWidget* parent, const QString& name, const QRect& area)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(area);
    return control;
}

// A push button of a dialog. Outside a QDialog a button takes Enter only as an auto-default one,
// so every button is one: Enter presses the button that has the focus.
QPushButton* placeButton(QWidget* parent, const QString& name, const QString& caption, const QRect& area);

// The desktop's window colour (the background of text fields) on a button, not the dialog's grey,
// with the desktop's text colour of the fields for its caption.
void useWindowColour(QPushButton& button);

// A boxed note on the text fields' colours, its text wrapped from the top left.
void useNoteLook(QLabel& label);

} // namespace WindowLook
