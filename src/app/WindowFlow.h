#pragma once

#include "app/Navigator.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>

// The real navigator. Every window but the title window is made fresh by its factory when it is
// shown and deletes itself when it closes; the title window is made once and only shown again.
// A kind of window without a factory is not shown at all.
class WindowFlow final : public Navigator
{
public:
    using Factory = std::function<QWidget*()>;

    WindowFlow() = default;
    ~WindowFlow() override;
    WindowFlow(const WindowFlow&) = delete;
    WindowFlow& operator=(const WindowFlow&) = delete;

    void setTitleWindow(QWidget* title) { m_title = title; }
    void registerWindow(WindowId window, Factory factory);
    bool isRegistered(WindowId window) const;

    void show(WindowId window) override;

    // Deletes every window the flow made that still exists.
    void deleteOpenWindows();

    // "終了": every window closes and the event loop ends, whatever is open.
    static void endProgram();

private:
    QPointer<QWidget> m_title;
    std::map<WindowId, Factory> m_factories;
    std::map<WindowId, QPointer<QWidget>> m_open;
};
