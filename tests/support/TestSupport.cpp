/*
 * Gives window tests the steps that need real widgets: showing and activating a window, looking at
 * its children and labels, sending a key to the focused widget, and deleting the windows that are
 * left.
 */
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

namespace TestSupport {

bool showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    if (QTest::qWaitForWindowActive(&window))
        return true;
    qWarning("the window %s did not become active", qPrintable(window.objectName()));
    return false;
}

QStringList childrenOutside(const QWidget& window, int bevel)
{
    QStringList outside;
    for (const QWidget* child : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // The bevel widens the child on every side: with bevel 2, a child at x = 1 counts from -1
        // and is reported.
        if (!window.rect().contains(child->geometry().adjusted(-bevel, -bevel, bevel, bevel)))
            outside.append(child->objectName());
    }
    return outside;
}

QString labelText(const QWidget* window, const char* name)
{
    const auto* label = window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QStringLiteral("<no label %1>").arg(QLatin1String(name));
}

void deleteAllWindows()
{
    // Widgets already handed to deleteLater() go first, so the list below does not pick them up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A window deleted with its parent is gone before its turn comes.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : std::as_const(windows))
        delete window.data();
}

void watchAtShow(FakeNavigator& navigator, QWidget* window)
{
    // The QPointer turns null when the window is deleted, so a later show() records false.
    navigator.isWatchedOpen = [watched = QPointer<QWidget>(window)] {
        return watched && watched->isVisible();
    };
}

void typeToFocus(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace TestSupport
