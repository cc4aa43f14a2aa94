#pragma once

#include "practice/SetupDialog.h"

// The weak-key drill's setup dialog: which keys to practise (the position and word keys, ローマ字
// or かな) and for how long; otherwise as the other drills' setup dialogs.
class Tcoach final : public SetupDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tcoach)

public:
    explicit Tcoach(AppServices& services, QWidget* parent = nullptr);

private:
    void start() override;
    bool listKeyPress(const QKeyEvent& key) override;
};
