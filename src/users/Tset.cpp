/*
 * Builds the dialog with a prompt, a name field and two buttons, and turns the buttons into moves
 * between windows. OK hands the typed text to Registration and looks only at the outcome: StayOpen
 * keeps the dialog, Registered closes it and opens the practice menu. Cancel closes it and goes
 * back to the title window without registering anybody.
 */
#include "users/Tset.h"

#include "app/AppServices.h"
#include "app/Navigator.h"
#include "look/WindowLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tset::Tset(AppServices& services, QWidget* parent)
    : BevelDialog(parent), m_services(services), m_registration(services)
{
    setObjectName(QStringLiteral("Tset"));
    setUpFrame(QStringLiteral("ユーザー登録"), QSize(370, 201));

    m_label1 = WindowLook::place<QLabel>(this, QStringLiteral("Label1"), QRect(40, 16, 289, 81));
    m_label1->setText(QStringLiteral("登録するユーザー名を半角４文字以上で入力してください。"
                                     "すでに登録されている場合は初期化されます。"));
    WindowLook::useNoteLook(*m_label1);

    m_text1 = WindowLook::place<QLineEdit>(this, QStringLiteral("Text1"), QRect(40, 112, 289, 27));
    m_text1->setAccessibleName(QStringLiteral("登録するユーザー名"));
    // Read back from the label, so the label's text must be set before this line; the field's
    // description then follows the prompt when its wording changes.
    m_text1->setAccessibleDescription(m_label1->text());

    m_command1 = WindowLook::placeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                                         QRect(168, 160, 81, 25));
    m_command2 = WindowLook::placeButton(this, QStringLiteral("Command2"), QStringLiteral("ｷｬﾝｾﾙ"),
                                         QRect(272, 160, 73, 25));
    // Enter presses the button that has the focus, and anywhere else OK.
    setDefaultButton(m_command1);
    setCancelButton(m_command2);
    for (QPushButton* button : {m_command1, m_command2})
        WindowLook::useWindowColour(*button);

    setBevels({{m_label1, -3}, {m_text1, -3}, {m_command1, -3}, {m_command2, -3}});
    WindowLook::fitClientToChildren(*this);

    connect(m_command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    m_text1->setFocus();
}

void Tset::Command1_Click()
{
    // The text is passed on just as typed, and on StayOpen it is left in the field, so a refused
    // name can be corrected instead of typed again.
    if (m_registration.Register(m_text1->text()) == RegistrationOutcome::StayOpen) {
        m_text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    closeDialog();
    m_services.navigator.show(WindowId::PracticeMenu);
}

void Tset::Command2_Click()
{
    closeDialog();
    m_services.navigator.show(WindowId::Title);
}
