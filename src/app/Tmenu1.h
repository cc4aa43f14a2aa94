#pragma once

#include "look/BevelDialog.h"

#include <array>

struct AppServices;
class QPushButton;

// The practice menu: the position drill, the word drill, the Japanese drill, the assignments or back to the
// title window. It has no control box; its last button is the cancel button (Esc), and with no default button
// Enter presses the button that has the focus.
class Tmenu1 final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tmenu1)

public:
    explicit Tmenu1(AppServices& services, QWidget* parent = nullptr);

private:
    void Command1_Click(int index);

    AppServices& m_services;
    std::array<QPushButton*, 6> m_command1{};
};
