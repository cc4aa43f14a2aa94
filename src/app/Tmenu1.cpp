#include "app/Tmenu1.h"

#include "app/AppServices.h"
#include "app/Navigator.h"
#include "look/WindowLook.h"

#include <QPushButton>

namespace {

struct MenuButton
{
    QString caption;
    int top;
    WindowId next;
};

// The Japanese drill came later: it takes the place below the word drill, one button's pitch
// lower, and everything under it moves down by that pitch.
constexpr int kPitch = 40;

// The assignments came later still, below the Japanese drill in the same way.
// The weak-key drill after them, one more pitch lower.
const std::array<MenuButton, 6> kButtons{{
    {QStringLiteral("ポジション練習(&F)"), 24, WindowId::PositionSetup},
    {QStringLiteral("単語練習(&J)"), 64, WindowId::WordSetup},
    {QStringLiteral("日本語入力練習(&N)"), 64 + kPitch, WindowId::JapaneseSetup},
    {QStringLiteral("課題(&A)"), 64 + 2 * kPitch, WindowId::Assignments},
    {QStringLiteral("苦手克服練習(&K)"), 64 + 3 * kPitch, WindowId::CoachSetup},
    {QStringLiteral("タイトルへ(&T)"), 112 + 3 * kPitch, WindowId::Title},
}};

} // namespace

Tmenu1::Tmenu1(AppServices& services, QWidget* parent) : BevelDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("Tmenu1"));
    setUpFrame(QStringLiteral("練習メニュー"), QSize(221, 156 + 3 * kPitch));

    std::vector<FramedControl> bevels;
    for (int index = 0; index < int(kButtons.size()); ++index) {
        // None is the default button: Enter presses the one that has the focus.
        auto* button =
            WindowLook::placeButton(this, QStringLiteral("Command1(%1)").arg(index), kButtons[index].caption,
                                    QRect(40, kButtons[index].top, 145, 25));
        WindowLook::useWindowColour(*button);
        connect(button, &QPushButton::clicked, this, [this, index] { Command1_Click(index); });
        m_command1[index] = button;
        bevels.push_back({button, -3});
    }
    for (size_t index = 1; index < kButtons.size(); ++index)
        setTabOrder(m_command1[index - 1], m_command1[index]);
    m_command1[0]->setFocus();
    setCancelButton(m_command1.back());
    setBevels(std::move(bevels));

    WindowLook::fitClientToChildren(*this);
}

void Tmenu1::Command1_Click(int index)
{
    // The menu is gone before the next window appears.
    closeDialog();
    m_services.navigator.show(kButtons[index].next);
}
