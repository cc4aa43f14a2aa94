#include "scores/Tsmode.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "look/WindowLook.h"
#include "scores/ScoreSelection.h"
#include "scores/Tscore.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

QPushButton* makeButton(QWidget* window, const QString& name, const QString& caption, QRect place)
{
    auto* button = new QPushButton(caption, window);
    button->setObjectName(name);
    button->setGeometry(place);
    // Enter presses the button that has the focus; neither is the default button.
    button->setAutoDefault(true);
    return button;
}

} // namespace

Tsmode::Tsmode(AppServices& services, QWidget* parent) : BevelDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("Tsmode"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowLook::setUpWindow(*this, QStringLiteral("成績表示"), QSize(239, 214), WindowLook::kDialogGrey,
                            WindowLook::Frame::FixedNoControlBox);

    m_label1 = new QLabel(QStringLiteral("表示したい項目を選んでください"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(24, 16, 193, 41);
    m_label1->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_label1->setLineWidth(1);
    m_label1->setWordWrap(true);
    m_label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label1->setAutoFillBackground(true);
    QPalette labelPalette = m_label1->palette();
    labelPalette.setColor(QPalette::Window, labelPalette.color(QPalette::Base));
    labelPalette.setColor(QPalette::WindowText, labelPalette.color(QPalette::Text));
    m_label1->setPalette(labelPalette);

    m_list1 = new QListWidget(this);
    m_list1->setObjectName(QStringLiteral("List1"));
    m_list1->setGeometry(24, 80, 193, 62);
    m_list1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list1->setSortingEnabled(false);
    m_list1->addItems(ScoreSelection::entries());
    // No current row either, or the list would make its first row current on getting the focus
    // and the first arrow press would skip it.
    m_list1->setCurrentIndex(QModelIndex());
    m_list1->installEventFilter(this);
    connect(m_list1, &QListWidget::itemDoubleClicked, this, &Tsmode::List1_DblClick);

    m_command1 = makeButton(this, QStringLiteral("Command1"), QStringLiteral("OK"), {32, 176, 65, 25});
    connect(m_command1, &QPushButton::clicked, this, &Tsmode::Command1_Click);
    m_command2 = makeButton(this, QStringLiteral("Command2"), QStringLiteral("ｷｬﾝｾﾙ"), {144, 176, 65, 25});
    connect(m_command2, &QPushButton::clicked, this, &Tsmode::Command2_Click);

    setBevels({{m_list1, -3}, {m_command1, -3}, {m_command2, -3}, {m_label1, -3}});

    WindowLook::fitClientToChildren(*this);
    WindowLook::centreOnScreen(*this);
    m_list1->setFocus();
}

void Tsmode::changeEvent(QEvent* event)
{
    BevelDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void Tsmode::Form_Activate()
{
    m_list1->setFocus(Qt::ActiveWindowFocusReason);
}

void Tsmode::keyPressEvent(QKeyEvent* event)
{
    // "ｷｬﾝｾﾙ" is the cancel button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_command2->click();
        return;
    }
    BevelDialog::keyPressEvent(event);
}

bool Tsmode::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list opens nothing: it only moves on to OK, which Enter then presses.
    if (watched == m_list1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_command1->setFocus(Qt::TabFocusReason);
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
    const QList<QListWidgetItem*> selected = m_list1->selectedItems();
    const auto view = ScoreSelection::viewOf(selected.isEmpty() ? QString() : selected.first()->text());
    if (!view) {
        m_services.boxes.information(QStringLiteral("項目を選んでください"), QStringLiteral("成績表示"));
        m_list1->setFocus(Qt::OtherFocusReason);
        return;
    }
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
    close();
    m_services.navigator.show(WindowId::Title);
}

Tscore* Tsmode::scoreWindow() const
{
    return m_score;
}
