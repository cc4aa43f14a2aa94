#include "app/WindowFlow.h"

#include <QApplication>

WindowFlow::~WindowFlow()
{
    deleteOpenWindows();
}

void WindowFlow::deleteOpenWindows()
{
    for (auto& [id, window] : m_open)
        delete window.data();
    m_open.clear();
}

void WindowFlow::registerWindow(WindowId window, Factory factory)
{
    m_factories[window] = std::move(factory);
}

bool WindowFlow::isRegistered(WindowId window) const
{
    return window == WindowId::Title ? !m_title.isNull() : m_factories.count(window) != 0;
}

void WindowFlow::show(WindowId window)
{
    QWidget* next = nullptr;
    if (window == WindowId::Title) {
        next = m_title;
    } else {
        // A window that goes on closes itself first, so one that is still visible was not left:
        // it is brought to the front rather than opened twice (the score table over its
        // selection dialog).
        QPointer<QWidget>& open = m_open[window];
        if (open && open->isVisible()) {
            next = open;
        } else {
            const auto factory = m_factories.find(window);
            if (factory == m_factories.end() || !factory->second)
                return;
            next = factory->second();
            if (!next)
                return;
            next->setAttribute(Qt::WA_DeleteOnClose);
            open = next;
        }
    }
    if (!next)
        return;
    next->show();
    next->raise();
    next->activateWindow();
}

void WindowFlow::endProgram()
{
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}
