#pragma once

#include "history/RunBackend.h"

#include <QPointer>

class QProgressDialog;
class QWidget;

// Waits on a late server with a box over the window: "the server has not answered (N s)", and a
// button to stop waiting. The window keeps answering meanwhile (events are handled while the box
// is up; it is modal, so nothing else is started). Once stopped, every later reading of the same
// action gives up at once, until reset().
class QtServerWaiting final : public ServerWaiting
{
public:
    explicit QtServerWaiting(QWidget* parent) : m_parent(parent) {}
    ~QtServerWaiting() override;
    QtServerWaiting(const QtServerWaiting&) = delete;
    QtServerWaiting& operator=(const QtServerWaiting&) = delete;

    bool keepWaiting(qint64 waitedMs) override;
    // The box goes; the stop holds until reset().
    void waitOver() override;
    bool stopped() const { return m_stopped; }
    void reset();

private:
    QPointer<QWidget> m_parent;
    QProgressDialog* m_box = nullptr;
    bool m_stopped = false;
};
