#pragma once

#include "look/BevelDialog.h"

#include <array>

struct AppServices;
class QLabel;
class QPushButton;

// The score window: one best-result table of the signed-in user, with the user's name and
// totals, read from the settings file once when the window opens (ScoreView says which table).
// The table's labels lie on a ScoreGrid, which a screen reader reads as one table.
// "終了" (also Enter and Esc) closes and deletes it and makes the selection dialog active again:
// the parent window when it has one, otherwise the one the navigator shows.
class Tscore final : public BevelDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tscore)

public:
    static constexpr int kRows = 9;

    explicit Tscore(AppServices& services, QWidget* parent = nullptr);

private:
    void Form_Load();
    void Command2_Click();

    AppServices& m_services;
    QPushButton* m_command2 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label4 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label7 = nullptr;
    std::array<QLabel*, kRows> m_poji{};
    std::array<QLabel*, kRows> m_hit{};
    std::array<QLabel*, kRows> m_miss{};
    std::array<QLabel*, kRows> m_score{};
    std::array<QLabel*, kRows> m_dat{};
    std::array<QLabel*, kRows> m_tim{};
};
