#include "position/Tpoji.h"

#include "app/AppServices.h"
#include "app/Navigator.h"
#include "look/WindowLook.h"
#include "position/PositionSetup.h"
#include "practice/KeyboardModel.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

template <typename Control> Control* place(QWidget* parent, const QString& name, const QRect& area)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    control->setGeometry(area);
    return control;
}

} // namespace

Tpoji::Tpoji(AppServices& services, QWidget* parent) : BevelDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("Tpoji"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowLook::setUpWindow(*this, QStringLiteral("ポジション練習"), QSize(259, 224), WindowLook::kDialogGrey,
                            WindowLook::Frame::FixedNoControlBox);

    // The labels show the dialog's grey through: QLabel paints no background of its own.
    m_label1 = place<QLabel>(this, QStringLiteral("Label1"), QRect(16, 8, 161, 17));
    m_label1->setText(QStringLiteral("練習ポジション"));

    m_list1 = place<QListWidget>(this, QStringLiteral("List1"), QRect(24, 32, 217, 72));
    for (const KeyboardModel::RowGroup& group : KeyboardModel::RowGroups)
        m_list1->addItem(group.listText.toString());
    // No current item either: otherwise the list would make its first row current on getting the
    // focus and the first arrow press would skip that row.
    m_list1->setCurrentIndex(QModelIndex());

    m_label2 = place<QLabel>(this, QStringLiteral("Label2"), QRect(16, 120, 153, 25));
    m_label2->setText(QStringLiteral("練習モード"));

    m_combo1 = place<QComboBox>(this, QStringLiteral("Combo1"), QRect(24, 144, 217, 26));
    m_combo1->setEditable(true);
    // Enter in the field must not add the typed text to the list of modes.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->addItems(PositionSetup::timeModeTexts());
    m_combo1->setCurrentIndex(0);
    m_combo1->setEditText(PositionSetup::timeModeTexts().first());

    // Not the default button: Enter presses a button only while it has the focus. Outside a
    // QDialog that takes autoDefault, which is off by default there.
    m_command1 = place<QPushButton>(this, QStringLiteral("command1"), QRect(32, 184, 73, 25));
    m_command1->setText(QStringLiteral("OK"));
    m_command1->setAutoDefault(true);
    m_command2 = place<QPushButton>(this, QStringLiteral("Command2"), QRect(160, 184, 65, 25));
    m_command2->setText(QStringLiteral("ｷｬﾝｾﾙ"));
    m_command2->setAutoDefault(true);

    setBevels({{m_list1, -3}, {m_combo1, -3}, {m_command1, -3}, {m_command2, -3}});
    WindowLook::fitClientToChildren(*this);

    for (QWidget* control : {static_cast<QWidget*>(m_list1), static_cast<QWidget*>(m_combo1),
                             static_cast<QWidget*>(m_command1), static_cast<QWidget*>(m_command2)})
        control->installEventFilter(this);
    if (m_combo1->lineEdit())
        m_combo1->lineEdit()->installEventFilter(this);
    installEventFilter(this);

    connect(m_list1, &QListWidget::itemDoubleClicked, this, [this] { ConfirmPositionSetup(); });
    connect(m_command1, &QPushButton::clicked, this, [this] { ConfirmPositionSetup(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { cancel(); });

    m_list1->setFocus();
    WindowLook::centreOnScreen(*this);
}

bool Tpoji::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return BevelDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape presses the cancel button wherever the focus is.
    if (key->key() == Qt::Key_Escape) {
        m_command2->click();
        return true;
    }
    // A key that types a character (Enter included, the arrows not) sends the focus on, and the
    // control still gets the key as usual. Tab only moves the focus, as it does everywhere.
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!key->text().isEmpty() && !tab) {
        if (watched == m_list1)
            m_combo1->setFocus(Qt::OtherFocusReason);
        else if (watched == m_combo1 || watched == m_combo1->lineEdit())
            m_command1->setFocus(Qt::OtherFocusReason);
    }
    return false;
}

void Tpoji::ConfirmPositionSetup()
{
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    const QString group = selected.isEmpty() ? QString() : selected.first()->text();
    PositionSetup setup(m_services.state, m_services.boxes);
    if (setup.ConfirmPositionSetup(group, m_combo1->currentText()) == SetupOutcome::NoGroupChosen) {
        m_list1->setFocus(Qt::OtherFocusReason);
        return;
    }
    close();
    m_services.navigator.show(WindowId::PositionRun);
}

void Tpoji::cancel()
{
    close();
    m_services.navigator.show(WindowId::PracticeMenu);
}
