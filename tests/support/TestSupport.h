#pragma once

#include "support/CoreSupport.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

// The helpers of the window tests, on top of the core doubles.

namespace TestSupport {
// Shows the window as the window flow does and waits until it has the keyboard; false (and a
// warning) when it never got it.
bool showActive(QWidget& window);
template <class Window> QPointer<Window> openShown(Window* window)
{
    showActive(*window);
    return window;
}

// The names of the window's direct children that, with a bevel of that width around them, do not
// lie wholly inside its client area.
QStringList childrenOutside(const QWidget& window, int bevel = 0);

// The text of the window's label of that name, or a text saying there is no such label.
QString labelText(const QWidget* window, const char* name);

// Between tests: runs the deletions that closed windows asked for, then deletes every window
// still there.
void deleteAllWindows();

// The navigator records, for every window it is asked to show, whether this window was still open.
void watchAtShow(FakeNavigator& navigator, QWidget* window);

// A key typed into the control that has the focus.
void typeToFocus(Qt::Key key);
} // namespace TestSupport
