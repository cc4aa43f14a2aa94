#pragma once

class QApplication;

// Escape while a drop-down list is open closes the list alone. The window system hands the key to
// the window that has the keyboard focus, whose own Escape (a shortcut, a cancel button, a key
// filter) would otherwise close the whole window under the list. One filter of the application's
// serves every window, so no window can be left without it.
namespace DropDownEscape {

// For as long as the application lives.
void install(QApplication& application);

} // namespace DropDownEscape
