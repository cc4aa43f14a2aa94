/*
 * Lets the user choose a score table and opens it in a score window. The list holds the table
 * captions, and the chosen caption is turned back into a view number by its text. OK and a double
 * click share one path, which stores the view in AppState and then creates the score window or
 * brings the open one forward. Each time the dialog becomes active again, for example after the
 * score window closes, the focus returns to the list.
 */
#include "scores/Tsmode.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "look/DialogList.h"
#include "look/WindowLook.h"
#include "scores/ScoreSelection.h"
#include "scores/Tscore.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

Tsmode::Tsmode(AppServices& services, QWidget* parent) : BevelDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("Tsmode"));
    setAttribute(Qt::WA_DeleteOnClose);
    setUpFrame(QStringLiteral("成績表示"), QSize(239, 214));

    m_label1 = WindowLook::place<QLabel>(this, QStringLiteral("Label1"), QRect(24, 16, 193, 41));
    m_label1->setText(QStringLiteral("表示したい項目を選んでください"));
    WindowLook::useNoteLook(*m_label1);

    auto* list = WindowLook::place<DialogList>(this, QStringLiteral("List1"), QRect(24, 80, 193, 62));
    connect(list, &DialogList::listDoubleClicked, this, &Tsmode::List1_DblClick);
    list->setAccessibleName(QStringLiteral("表示したい項目"));
    m_list1 = list;
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keeps the entries in view order, 1 to 4, instead of sorting them by caption.
    m_list1->setSortingEnabled(false);
    m_list1->addItems(ScoreSelection::entries());
    // No current row either, or the list would make its first row current on getting the focus
    // and the first arrow press would skip it.
    m_list1->setCurrentIndex(QModelIndex());
    // Key presses meant for the list pass through eventFilter first, which handles Enter before
    // the list can.
    m_list1->installEventFilter(this);

    // Enter presses the button that has the focus; neither is the default button.
    m_command1 =
        WindowLook::placeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"), {32, 176, 65, 25});
    connect(m_command1, &QPushButton::clicked, this, &Tsmode::Command1_Click);
    m_command2 = WindowLook::placeButton(this, QStringLiteral("Command2"), QStringLiteral("ｷｬﾝｾﾙ"),
                                         {144, 176, 65, 25});
    connect(m_command2, &QPushButton::clicked, this, &Tsmode::Command2_Click);
    setCancelButton(m_command2);
    for (QPushButton* button : {m_command1, m_command2})
        WindowLook::useWindowColour(*button);

    setBevels({{m_list1, -3}, {m_command1, -3}, {m_command2, -3}, {m_label1, -3}});

    WindowLook::fitClientToChildren(*this);
    m_list1->setFocus();
}

void Tsmode::changeEvent(QEvent* event)
{
    BevelDialog::changeEvent(event);
    // ActivationChange arrives on losing activation as well as on gaining it; only the gain may
    // move the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void Tsmode::Form_Activate()
{
    m_list1->setFocus(Qt::ActiveWindowFocusReason);
}

bool Tsmode::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list opens nothing: it only moves on to OK, which Enter then presses.
    if (watched == m_list1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_command1->setFocus(Qt::TabFocusReason);
            // Returning true ends the event here, so the list does not handle this Enter as well.
            return true;
        }
    }
    return BevelDialog::eventFilter(watched, event);
}

void Tsmode::Command1_Click()
{
    openChosenTable();
}

void Tsmode::List1_DblClick()
{
    openChosenTable();
}

void Tsmode::openChosenTable()
{
    // Reads the selection, not the current row. With nothing selected, viewOf gets an empty text
    // and returns nullopt, which leads to the message below.
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    const auto view = ScoreSelection::viewOf(selected.isEmpty() ? QString() : selected.first()->text());
    if (!view) {
        m_services.boxes.information(QStringLiteral("項目を選んでください"), QStringLiteral("成績表示"));
        m_list1->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Must be stored before a Tscore is created, because its constructor loads the table for
    // ScoreView. With a window already open on view 1, choosing view 3 sets ScoreView to 3 while
    // that window goes on showing view 1.
    m_services.state.ScoreView = *view;
    // A score window that is still open keeps the table it was opened with.
    if (!m_score)
        m_score = new Tscore(m_services, this);
    m_score->show();
    m_score->raise();
    m_score->activateWindow();
}

void Tsmode::Command2_Click()
{
    closeDialog();
    m_services.navigator.show(WindowId::Title);
}

// Null before the first table is opened and again once the window has been deleted, as QPointer
// drops a destroyed object.
Tscore* Tsmode::scoreWindow() const
{
    return m_score;
}
