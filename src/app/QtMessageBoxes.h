#pragma once

#include "app/MessageBoxes.h"

// The program's modal boxes. The only place in the program that runs a box's own event loop.
class QtMessageBoxes final : public MessageBoxes
{
public:
    BoxAnswer show(const MessageBoxRequest& request) override;
};
