#include "practice/SetupDialog.h"

#include "app/AppServices.h"
#include "look/DialogList.h"
#include "look/WindowLook.h"
#include "practice/TimeModeChoice.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

SetupDialog::SetupDialog(AppServices& services, const Texts& texts, QWidget* parent)
    : BevelDialog(parent), m_services(services)
{
    setObjectName(texts.objectName);
    setAttribute(Qt::WA_DeleteOnClose);
    setUpFrame(texts.caption, QSize(259, 224));

    // The labels show the dialog's grey through: QLabel paints no background of its own.
    m_label1 = WindowLook::place<QLabel>(this, QStringLiteral("Label1"), QRect(16, 8, 161, 17));
    m_label1->setText(texts.listLabel + QStringLiteral("(&L)"));

    auto* list = WindowLook::place<DialogList>(this, QStringLiteral("List1"), QRect(24, 32, 217, 72));
    connect(list, &DialogList::listDoubleClicked, this, [this] { start(); });
    m_list1 = list;
    m_list1->addItems(texts.courses);
    list->showWholeRows();
    // No current item either: otherwise the list would make its first row current on getting the
    // focus and the first arrow press would skip that row.
    m_list1->setCurrentIndex(QModelIndex());

    m_label2 = WindowLook::place<QLabel>(this, QStringLiteral("Label2"), QRect(16, 120, 153, 25));
    m_label2->setText(QStringLiteral("練習モード(&M)"));

    m_combo1 = WindowLook::place<QComboBox>(this, QStringLiteral("Combo1"), QRect(24, 144, 217, 26));
    m_combo1->setEditable(true);
    // Enter in the field must not add the typed text to the list of modes.
    m_combo1->setInsertPolicy(QComboBox::NoInsert);
    m_combo1->addItems(TimeModeChoice::texts());
    m_combo1->setCurrentIndex(0);
    m_combo1->setEditText(TimeModeChoice::texts().first());
    // Named by their captions, which their access keys lead to.
    m_label1->setBuddy(m_list1);
    m_label2->setBuddy(m_combo1);
    m_list1->setAccessibleName(texts.listLabel);
    m_combo1->setAccessibleName(QStringLiteral("練習モード"));
    if (m_combo1->lineEdit())
        m_combo1->lineEdit()->setAccessibleName(QStringLiteral("練習モード"));

    // Not the default button: Enter presses a button only while it has the focus.
    m_command1 = WindowLook::placeButton(this, QStringLiteral("command1"), QStringLiteral("OK"),
                                         QRect(32, 184, 73, 25));
    m_command2 = WindowLook::placeButton(this, QStringLiteral("Command2"), QStringLiteral("ｷｬﾝｾﾙ"),
                                         QRect(160, 184, 65, 25));

    for (QPushButton* button : {m_command1, m_command2})
        WindowLook::useWindowColour(*button);
    setCancelButton(m_command2);
    setBevels({{m_list1, -3}, {m_combo1, -3}, {m_command1, -3}, {m_command2, -3}});
    WindowLook::fitClientToChildren(*this);

    for (QWidget* control : {static_cast<QWidget*>(m_list1), static_cast<QWidget*>(m_combo1),
                             static_cast<QWidget*>(m_command1), static_cast<QWidget*>(m_command2)})
        control->installEventFilter(this);
    if (m_combo1->lineEdit())
        m_combo1->lineEdit()->installEventFilter(this);
    installEventFilter(this);

    connect(m_command1, &QPushButton::clicked, this, [this] { start(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { goOn(WindowId::PracticeMenu); });

    m_list1->setFocus();
}

bool SetupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return BevelDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Escape presses the cancel button wherever the focus is.
    if (key->key() == Qt::Key_Escape) {
        m_command2->click();
        return true;
    }
    // Keys that type no character (the arrows) only do what the control does with them, and Tab
    // only moves the focus, as it does everywhere.
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (key->text().isEmpty() || tab)
        return false;
    if (watched == m_list1)
        return listKeyPress(*key);
    // The combo still gets the key as usual.
    if (watched == m_combo1 || watched == m_combo1->lineEdit())
        m_command1->setFocus(Qt::OtherFocusReason);
    return false;
}

QRect SetupDialog::makeRoomBelowList(int height)
{
    for (QWidget* control : {static_cast<QWidget*>(m_label2), static_cast<QWidget*>(m_combo1),
                             static_cast<QWidget*>(m_command1), static_cast<QWidget*>(m_command2)})
        control->move(control->pos() + QPoint(0, height));
    setUpFrame(windowTitle(), QSize(259, 224 + height));
    WindowLook::fitClientToChildren(*this);
    return QRect(0, m_label2->y() - height, width(), height);
}

QWidget* SetupDialog::okButton() const
{
    return m_command1;
}

QString SetupDialog::selectedCourse() const
{
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

QString SetupDialog::timeModeText() const
{
    return m_combo1->currentText();
}

void SetupDialog::focusList()
{
    m_list1->setFocus(Qt::OtherFocusReason);
}

void SetupDialog::focusCombo()
{
    m_combo1->setFocus(Qt::OtherFocusReason);
}

void SetupDialog::goOn(WindowId next)
{
    closeDialog();
    m_services.navigator.show(next);
}
