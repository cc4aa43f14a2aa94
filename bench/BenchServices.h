#pragma once

#include "app/BusyCursor.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"

// The services a benchmarked window is given: no box waits for an answer, no pointer changes and
// no other window opens, so only the window's own work is measured.
class SilentBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const MessageBoxRequest& request) override { return request.defaultAnswer; }
};

class NoBusyCursor final : public BusyCursor
{
public:
    void showBusy() override {}
    void showArrow() override {}
};

class NowhereNavigator final : public Navigator
{
public:
    void show(WindowId) override {}
};
