#pragma once

#include <QMargins>

#include <optional>

class QWidget;

// What the program asks of the window manager beyond the toolkit's window flags. On X11 it talks
// to the window manager directly; elsewhere (offscreen, another window system) it does nothing.
namespace WindowManager {

// A fixed border and a caption without buttons or system menu; the window can only be moved.
// Takes effect when the window is next shown; call before it is.
void requestCaptionOnly(QWidget& window);

// The frame the window manager puts around the window, known before the window is shown; none
// without X11 or without a window manager that tells. Creates the window's native window.
std::optional<QMargins> frameMargins(QWidget& window);

} // namespace WindowManager
