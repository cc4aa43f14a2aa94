#pragma once

#include "practice/SetupDialog.h"

// The word drill's setup dialog: which word list to practise and for how long. Starting loads the
// list and opens the practice window; a list whose file is missing or holds no word is told to the
// user and the dialog stays open.
class Ttango final : public SetupDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Ttango)

public:
    explicit Ttango(AppServices& services, QWidget* parent = nullptr);

private:
    void start() override;
    bool listKeyPress(const QKeyEvent& key) override;
};
