#include "app/QuitWithLastWindow.h"

#include <QApplication>
#include <QEvent>
#include <QThread>
#include <QWidget>

QuitWithLastWindow::QuitWithLastWindow(QObject* parent) : QObject(parent)
{
    QGuiApplication::setQuitOnLastWindowClosed(false);
    qApp->installEventFilter(this);
}

QuitWithLastWindow::~QuitWithLastWindow()
{
    qApp->removeEventFilter(this);
}

bool QuitWithLastWindow::anyWindowOpen()
{
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::Popup && type != Qt::ToolTip)
            return true;
    }
    return false;
}

bool QuitWithLastWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Looked at once the event loop is back: a window that goes on closes itself before the next
    // one is shown, and the program must not end in between.
    if (event->type() == QEvent::Hide && !m_checkQueued && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow()) {
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &QuitWithLastWindow::endIfNoWindowIsOpen, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void QuitWithLastWindow::endIfNoWindowIsOpen()
{
    m_checkQueued = false;
    if (!anyWindowOpen() && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
}
