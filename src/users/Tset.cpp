#include "users/Tset.h"

#include "app/AppServices.h"
#include "app/Navigator.h"
#include "look/WindowLook.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

template <typename Control> Control* place(QWidget* parent, const QString& name, const QRect& area)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(area);
    return control;
}

// The desktop's window colour (the background of text fields), not the dialog's grey.
void useWindowColour(QPushButton& button)
{
    QPalette palette = button.palette();
    palette.setColor(QPalette::Button, QApplication::palette().color(QPalette::Base));
    button.setPalette(palette);
}

} // namespace

Tset::Tset(AppServices& services, QWidget* parent)
    : BevelDialog(parent), m_services(services), m_registration(services)
{
    setObjectName(QStringLiteral("Tset"));
    WindowLook::setUpWindow(*this, QStringLiteral("ユーザー登録"), QSize(370, 201), WindowLook::kDialogGrey,
                            WindowLook::Frame::FixedNoControlBox);

    m_label1 = place<QLabel>(this, QStringLiteral("Label1"), QRect(40, 16, 289, 81));
    m_label1->setText(QStringLiteral("登録するユーザー名を半角４文字以上で入力してください。"
                                     "すでに登録されている場合は初期化されます。"));
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_label1->setLineWidth(1);
    m_label1->setAutoFillBackground(true);
    QPalette labelPalette = m_label1->palette();
    labelPalette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
    labelPalette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Text));
    m_label1->setPalette(labelPalette);

    m_text1 = place<QLineEdit>(this, QStringLiteral("Text1"), QRect(40, 112, 289, 27));

    m_command1 = place<QPushButton>(this, QStringLiteral("Command1"), QRect(168, 160, 81, 25));
    m_command1->setText(QStringLiteral("OK"));
    m_command1->setDefault(true);
    m_command2 = place<QPushButton>(this, QStringLiteral("Command2"), QRect(272, 160, 73, 25));
    m_command2->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    // Outside a QDialog a button takes Enter only with autoDefault: then Enter presses the button
    // that has the focus, and anywhere else it presses OK (keyPressEvent).
    for (QPushButton* button : {m_command1, m_command2}) {
        button->setAutoDefault(true);
        useWindowColour(*button);
    }

    setBevels({{m_label1, -3}, {m_text1, -3}, {m_command1, -3}, {m_command2, -3}});
    WindowLook::fitClientToChildren(*this);

    connect(m_command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    m_text1->setFocus();
}

void Tset::showEvent(QShowEvent* event)
{
    BevelDialog::showEvent(event);
    if (m_loaded)
        return;
    m_loaded = true;
    WindowLook::centreOnScreen(*this);
}

void Tset::keyPressEvent(QKeyEvent* event)
{
    // The text box and the buttons pass on the keys they do not use.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_command1->click();
        return;
    case Qt::Key_Escape:
        m_command2->click();
        return;
    default:
        BevelDialog::keyPressEvent(event);
    }
}

void Tset::Command1_Click()
{
    if (m_registration.Register(m_text1->text()) == RegistrationOutcome::StayOpen) {
        m_text1->setFocus(Qt::OtherFocusReason);
        return;
    }
    close();
    m_services.navigator.show(WindowId::PracticeMenu);
}

void Tset::Command2_Click()
{
    close();
    m_services.navigator.show(WindowId::Title);
}
