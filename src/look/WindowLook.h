#pragma once

#include <QColor>
#include <QSize>
#include <QString>

class QWidget;

namespace WindowLook {

enum class Frame
{
    FixedNoControlBox,   // dialogs and practice windows: a caption but no system menu or buttons
    FixedWithControlBox, // the title window: minimise and close, no maximise
    ToolWindow,          // the version window: small caption with a close box only
};

// Sets the caption, the frame, the background colour and a fixed client size. The design gives
// outer frame sizes; the client size is the outer size less a usual frame, grown where needed so
// that every child control, with a bevel of up to 3 pixels around it, lies wholly inside.
void setUpWindow(QWidget& window, const QString& caption, QSize outerSize, const QColor& background,
                 Frame frame);

// Call after the controls exist: grows the fixed client size to hold every child and its bevel.
void fitClientToChildren(QWidget& window);

// Top = (screen height - window height) / 2, left = (screen width - window width) / 2, outer size.
void centreOnScreen(QWidget& window);

inline const QColor kDialogGrey{0xC0, 0xC0, 0xC0};

} // namespace WindowLook
