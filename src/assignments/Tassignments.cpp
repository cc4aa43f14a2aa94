/*
 * Lists one pupil's assignments and starts the practice for the one chosen. The constructor reads
 * them once into m_own and fills the table in the same order; sorting is not turned on, so a row
 * number is an index into m_own. The button and a double click both lead to startRow(), which has
 * AssignmentStart::prepare set up the run and then, through goOn(), closes this window and shows
 * the practice one. The first show event tells of assignments newly finished.
 */
#include "assignments/Tassignments.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "assignments/AssignmentStart.h"
#include "history/HistoryStore.h"
#include "look/WindowLook.h"
#include "practice/DateTimeSource.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

Tassignments::Tassignments(AppServices& services, QWidget* parent) : BevelDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("Tassignments"));
    setUpFrame(QStringLiteral("課題"), QSize(726, 400));
    // Qt deletes the window once it is closed, so it must be made with new, and no plain pointer
    // to it may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    const AppState& state = services.state;
    const QDate today = services.clock.now().date();
    m_own =
        AssignmentProgressOf::own(services.history, state.CurrentUser, today, !state.HistoryServer.isEmpty());

    auto* title = WindowLook::place<QLabel>(this, QStringLiteral("Title"), QRect(16, 12, 688, 20));
    title->setText(QStringLiteral("%1 さんの課題").arg(state.CurrentUser));
    m_table = WindowLook::place<QTableWidget>(this, QStringLiteral("Assignments"), QRect(16, 40, 688, 224));
    m_table->setRowCount(int(m_own.size()));
    m_table->setColumnCount(5);
    m_table->setAccessibleName(QStringLiteral("課題の一覧"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("課題"), QStringLiteral("内容"),
                                        QStringLiteral("期間"), QStringLiteral("進み具合"),
                                        QStringLiteral("状態")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would set this one back. The goal column takes
    // the width left over, and that width decides how its text wraps.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int row = 0; row < int(m_own.size()); ++row) {
        const Assignment& a = m_own[size_t(row)].assignment;
        const AssignmentProgress& progress = m_own[size_t(row)].progress;
        // A day that is not valid leaves its side blank: 1 May with no last day shows as "5/1～".
        const QString period =
            (a.firstDay.isValid() ? a.firstDay.toString(QStringLiteral("M/d")) : QString()) +
            QStringLiteral("～") +
            (a.lastDay.isValid() ? a.lastDay.toString(QStringLiteral("M/d")) : QString());
        // Same order as the header labels, and no more of them than the 5 columns set above.
        const QStringList cells{a.title, AssignmentProgressOf::goalText(a), period, progress.text(a),
                                AssignmentProgressOf::stateText(progress.state(a))};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // A long goal wraps in its column: its row grows to show every line, the others keep theirs.
    const int usualHeight = m_table->verticalHeader()->defaultSectionSize();
    for (int row = 0; row < m_table->rowCount(); ++row) {
        m_table->resizeRowToContents(row);
        // Fitting to the contents can also shrink a row, hence the maximum: with a usual height of
        // 30, contents of 24 give 30 and contents of 52 give 52.
        m_table->setRowHeight(row, std::max(usualHeight, m_table->rowHeight(row)));
    }
    // With a row chosen from the start, the default button has something to act on at once.
    if (!m_own.empty())
        m_table->selectRow(0);
    // Two lines on the field colours, as the other windows' notes.
    m_note = WindowLook::place<QLabel>(this, QStringLiteral("Note"), QRect(16, 276, 688, 44));
    m_note->setText(m_own.empty()
                        ? QStringLiteral("いま出ている課題はありません。")
                        : QStringLiteral("課題を選んで「練習を始める」を押すと、その練習が始まります。"));
    WindowLook::useNoteLook(*m_note);

    m_start = WindowLook::placeButton(this, QStringLiteral("Start"), QStringLiteral("練習を始める(&S)"),
                                      QRect(440, 336, 125, 25));
    m_start->setEnabled(!m_own.empty());
    m_close = WindowLook::placeButton(this, QStringLiteral("Close"), QStringLiteral("練習メニューへ(&X)"),
                                      QRect(579, 336, 125, 25));
    setDefaultButton(m_start);
    setCancelButton(m_close);
    for (QPushButton* button : {m_start, m_close})
        WindowLook::useWindowColour(*button);
    setBevels({{m_table, -3}, {m_note, -3}, {m_start, -3}, {m_close, -3}});
    WindowLook::fitClientToChildren(*this);

    connect(m_start, &QPushButton::clicked, this, [this] {
        const QList<QTableWidgetSelectionRange> ranges = m_table->selectedRanges();
        // -1 stands for no selection, which startRow() turns down.
        startRow(ranges.isEmpty() ? -1 : ranges.first().topRow());
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { startRow(row); });
    connect(m_close, &QPushButton::clicked, this, [this] { goOn(WindowId::PracticeMenu); });
    m_table->setFocus();
}

void Tassignments::showEvent(QShowEvent* event)
{
    BevelDialog::showEvent(event);
    if (m_toldDone)
        return;
    // Show events can come again, for instance when the window is hidden and shown. The flag is
    // set before the message, so one that arrives while the message is up returns early too.
    m_toldDone = true;
    // An assignment finished is told once: the pupil's list of those told is kept in the data folder.
    const QStringList done =
        AssignmentProgressOf::newlyDone(m_services.state.DataDir, m_services.state.CurrentUser, m_own);
    if (!done.isEmpty())
        m_services.boxes.information(QStringLiteral("課題を達成しました！") + m_services.state.CrLf +
                                         done.join(m_services.state.CrLf),
                                     QStringLiteral("課題"));
}

bool Tassignments::startRow(int row)
{
    if (row < 0 || row >= int(m_own.size()))
        return false;
    // The setup comes before the closing: if it fails or is cancelled, this window stays open and
    // another row can be chosen.
    const std::optional<WindowId> run =
        AssignmentStart::prepare(m_services.state, m_services.boxes, m_own[size_t(row)].assignment);
    if (!run)
        return false;
    goOn(*run);
    return true;
}

void Tassignments::goOn(WindowId next)
{
    closeDialog();
    m_services.navigator.show(next);
}
