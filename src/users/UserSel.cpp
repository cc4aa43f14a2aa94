#include "users/UserSel.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "assignments/AssignmentProgress.h"
#include "practice/DateTimeSource.h"
#include "look/DialogList.h"
#include "look/WindowLook.h"

#include <QPushButton>

UserSel::UserSel(AppServices& services, QWidget* parent)
    : BevelDialog(parent), m_services(services), m_signIn(services)
{
    setObjectName(QStringLiteral("UserSel"));
    setUpFrame(QStringLiteral("ユーザー選択"), QSize(313, 208));

    auto* list = WindowLook::place<DialogList>(this, QStringLiteral("List1"), QRect(24, 24, 265, 107));
    connect(list, &DialogList::listDoubleClicked, this, [this] { signInSelected(); });
    m_list1 = list;
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setAccessibleName(QStringLiteral("ユーザー"));
    // A long or damaged user list is laid out a batch at a time between events: the window and the
    // first names appear at once, however many lines the file holds. Batches of 400 names lay out
    // 100,000 of them in under half a second in all, and a batch of garbage lines still takes only
    // a fraction of a second.
    m_list1->setLayoutMode(QListView::Batched);
    m_list1->setBatchSize(400);
    // Read afresh at every opening; before the first registration there is no list file and the
    // list is simply empty.
    m_list1->addItems(UserRegistry(services.state, services.settings).ReadUserNames());
    // No current item either: otherwise the list would make its first row current on getting the
    // focus and the first arrow press would skip that row.
    m_list1->setCurrentIndex(QModelIndex());

    m_command1 = WindowLook::placeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"),
                                         QRect(136, 168, 73, 25));
    m_command2 = WindowLook::placeButton(this, QStringLiteral("Command2"), QStringLiteral("ｷｬﾝｾﾙ"),
                                         QRect(232, 168, 65, 25));
    // Enter presses the button that has the focus, and anywhere else OK.
    setDefaultButton(m_command1);
    setCancelButton(m_command2);
    for (QPushButton* button : {m_command1, m_command2})
        WindowLook::useWindowColour(*button);

    setBevels({{m_list1, -3}, {m_command1, -3}, {m_command2, -3}});
    WindowLook::fitClientToChildren(*this);

    connect(m_command1, &QPushButton::clicked, this, [this] { signInSelected(); });
    connect(m_command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    m_list1->setFocus();
}

void UserSel::signInSelected()
{
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    const std::optional<QString> entry =
        selected.isEmpty() ? std::nullopt : std::optional<QString>(selected.first()->text());
    WindowId next = WindowId::PracticeMenu;
    switch (m_signIn.SignInAs(entry)) {
    case SignInOutcome::NothingSelected:
        m_list1->setFocus(Qt::OtherFocusReason);
        return;
    case SignInOutcome::NotRegistered:
        return;
    case SignInOutcome::ToPracticeMenu:
        // A pupil with open assignments sees them first; closing them goes on to the practice menu.
        next = AssignmentProgressOf::anyOpen(m_services.history, m_services.clock.now().date(),
                                             !m_services.state.HistoryServer.isEmpty())
                   ? WindowId::Assignments
                   : WindowId::PracticeMenu;
        break;
    case SignInOutcome::ToScoreSelection:
        next = WindowId::ScoreSelection;
        break;
    }
    closeDialog();
    m_services.navigator.show(next);
}

void UserSel::Command2_Click()
{
    closeDialog();
    m_services.navigator.show(WindowId::Title);
}
