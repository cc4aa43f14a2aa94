/*
 * Keeps at most one wait cursor on Qt's override stack; m_busy pairs each push with one pop, even
 * at destruction.
 */
#include "app/QtBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

QtBusyCursor::~QtBusyCursor()
{
    showArrow();
}

void QtBusyCursor::showBusy()
{
    if (m_busy)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    m_busy = true;
}

void QtBusyCursor::showArrow()
{
    if (!m_busy)
        return;
    QGuiApplication::restoreOverrideCursor();
    m_busy = false;
}
