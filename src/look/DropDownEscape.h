#pragma once

class QWidget;

// Escape while a drop-down list of a window is open closes the list alone. The window system hands
// the key to the window that has the keyboard focus, whose own Escape (a shortcut, a cancel
// button, a key filter) would otherwise close the whole window under the list.
namespace DropDownEscape {

// For as long as window lives.
void guard(QWidget& window);

} // namespace DropDownEscape
