#pragma once

#include "app/BusyCursor.h"

// The hourglass over every window of the program. Like a single program-wide pointer setting it
// does not count: one showArrow ends any number of showBusy calls.
class QtBusyCursor final : public BusyCursor
{
public:
    QtBusyCursor() = default;
    ~QtBusyCursor() override;
    QtBusyCursor(const QtBusyCursor&) = delete;
    QtBusyCursor& operator=(const QtBusyCursor&) = delete;

    void showBusy() override;
    void showArrow() override;

private:
    bool m_busy = false;
};
