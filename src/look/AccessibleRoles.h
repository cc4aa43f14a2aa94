#pragma once

#include <QAccessible>

class QLabel;
class QWidget;

// The roles a screen reader is told for the program's own windows and pictures. The toolkit
// gives a window made from a plain widget the role of a filler, so a reader does not say that a
// dialog opened; the program's windows are windows, its dialogs dialogs. Installed once, as the
// application starts (tests install it the same way).
namespace AccessibleRoles {

void install();

// The role of one widget, set before anything asks for its accessible object. Meant for windows
// and pictures drawn by the program (QAccessible::Dialog, Window, Graphic, Chart); a control of the
// toolkit keeps its own.
void set(QWidget& widget, QAccessible::Role role);

// A label that shows the window's errors and notices: an alert named by its text, which a screen
// reader says when it appears. announce() makes it appear anew after its text has changed.
void setNote(QLabel& note);
void announce(QLabel& note);

} // namespace AccessibleRoles
