#pragma once

#include "practice/SetupDialog.h"

// The position drill's setup dialog: which row group to practise and for how long. Confirming
// opens the practice window; a missing choice is told to the user and the dialog stays open.
class Tpoji final : public SetupDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tpoji)

public:
    explicit Tpoji(AppServices& services, QWidget* parent = nullptr);

private:
    void start() override;
    bool listKeyPress(const QKeyEvent& key) override;
};
