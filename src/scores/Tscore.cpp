/*
 * Builds the score window at fixed pixel positions and fills it once from the settings. The
 * constructor creates the labels, hands the table's labels to the grid row by row, registers the
 * frames and only then calls Form_Load, which needs the labels to exist. The user and the view
 * come from the shared AppState at that moment, so both must be set before the window is
 * constructed; later changes do not reach it. Closing hands activation back to the parent dialog
 * or goes through the navigator.
 */
#include "scores/Tscore.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/Navigator.h"
#include "look/WindowLook.h"
#include "scores/ScoreGrid.h"
#include "scores/ScoreTable.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Callers pass only the horizontal alignment; vertical centring is added here. A label made
// without a caption stays blank until Form_Load sets its text.
QLabel* makeLabel(QWidget* window, const QString& name, QRect place, Qt::Alignment alignment,
                  const QString& caption = {})
{
    auto* label = WindowLook::place<QLabel>(window, name, place);
    label->setText(caption);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QString indexed(const char* name, int index)
{
    return QLatin1String(name) + u'(' + QString::number(index) + u')';
}

} // namespace

Tscore::Tscore(AppServices& services, QWidget* parent) : BevelDialog(parent), m_services(services)
{
    setObjectName(QStringLiteral("Tscore"));
    // Deletion on close is what clears the selection dialog's QPointer to this window, so that its
    // next OK builds a new window with freshly read scores.
    setAttribute(Qt::WA_DeleteOnClose);
    setUpFrame(QStringLiteral("成績"), QSize(622, 341));

    m_command2 = WindowLook::placeButton(this, QStringLiteral("Command2"), QStringLiteral("終了"),
                                         QRect(528, 24, 81, 25));
    // The only control that takes the focus, so Enter always reaches it; "終了" is also the cancel
    // button.
    setDefaultButton(m_command2);
    setCancelButton(m_command2);
    connect(m_command2, &QPushButton::clicked, this, &Tscore::Command2_Click);

    QLabel* user = makeLabel(this, QStringLiteral("USER"), {24, 16, 65, 17}, Qt::AlignHCenter,
                             QStringLiteral("ユーザー名"));
    m_label2 = makeLabel(this, QStringLiteral("Label2"), {112, 16, 377, 17}, Qt::AlignLeft);
    QLabel* thit =
        makeLabel(this, QStringLiteral("THIT"), {24, 48, 65, 17}, Qt::AlignHCenter, QStringLiteral("総打数"));
    m_label4 = makeLabel(this, QStringLiteral("Label4"), {112, 48, 137, 17}, Qt::AlignRight);
    QLabel* tuse = makeLabel(this, QStringLiteral("TUSE"), {264, 48, 81, 17}, Qt::AlignHCenter,
                             QStringLiteral("総使用数"));
    m_label6 = makeLabel(this, QStringLiteral("Label6"), {360, 48, 129, 17}, Qt::AlignRight);
    m_label7 = makeLabel(this, QStringLiteral("Label7"), {32, 80, 177, 17}, Qt::AlignHCenter);

    // The table is laid on a grid that a screen reader reads as one table; its labels keep their
    // places on the window.
    const int bottom = 112 + 24 * (kRows - 1) + 17;
    // Reaches from the row names at x 16 to the right edge of the time cells, 544 + 65 = 609, and
    // from the caption's top at 80 to the end of the ninth row, 112 + 24 * 8 + 17 = 321: 593 by
    // 241 pixels.
    const QRect tableArea(16, 80, 609 - 16, bottom - 80);
    auto* grid = WindowLook::place<ScoreGrid>(this, QStringLiteral("Grid"), tableArea);
    grid->setCaption(m_label7);
    // Takes window coordinates and shifts them by the grid's origin, since a child is placed
    // relative to its parent: a heading at (232, 80) lands at (216, 0) in the grid.
    const auto inGrid = [grid, &tableArea](const QString& name, QRect place, Qt::Alignment alignment,
                                           const QString& caption = {}) {
        return makeLabel(grid, name, place.translated(-tableArea.topLeft()), alignment, caption);
    };

    struct Heading
    {
        int left;
        int width;
        QString caption;
    };
    const std::array<Heading, 4> headings{{
        {232, 57, QStringLiteral("ヒット")},
        {304, 57, QStringLiteral("ミス")},
        {384, 57, QStringLiteral("スコア")},
        {464, 145, QStringLiteral("更新日時")},
    }};
    std::vector<QLabel*> kou;
    for (int i = 0; i < 4; ++i) {
        const Heading& heading = headings[static_cast<size_t>(i)];
        kou.push_back(inGrid(indexed("KOU", i), {heading.left, 80, heading.width, 17}, Qt::AlignHCenter,
                             heading.caption));
    }
    // The order of the headings must match the cell groups passed to addRow below.
    grid->setColumnHeadings(kou);

    for (int i = 0; i < kRows; ++i) {
        const auto row = static_cast<size_t>(i);
        const int top = 112 + 24 * i;
        m_poji[row] = inGrid(indexed("POJI", i), {16, top, 201, 17}, Qt::AlignHCenter);
        m_hit[row] = inGrid(indexed("HIT", i), {232, top, 57, 17}, Qt::AlignRight);
        m_miss[row] = inGrid(indexed("MISS", i), {304, top, 57, 17}, Qt::AlignRight);
        m_score[row] = inGrid(indexed("SCORE", i), {384, top, 57, 17}, Qt::AlignRight);
        m_dat[row] = inGrid(indexed("DAT", i), {464, top, 65, 17}, Qt::AlignHCenter);
        m_tim[row] = inGrid(indexed("TIM", i), {544, top, 65, 17}, Qt::AlignHCenter);
        // Date and time form one group because a single heading spans both: it runs from 464 to
        // 609, over the cells at 464 to 529 and 544 to 609.
        grid->addRow(m_poji[row], {{m_hit[row]}, {m_miss[row]}, {m_score[row]}, {m_dat[row], m_tim[row]}});
    }

    // Headings and row names raised, values sunken; every row is framed, the unused ninth row of
    // the position tables too.
    std::vector<FramedControl> bevels{{thit, 2}, {tuse, 2}, {user, 2}};
    for (QLabel* heading : kou)
        bevels.push_back({heading, 2});
    for (QLabel* value : {m_label2, m_label4, m_label6})
        bevels.push_back({value, -2});
    bevels.push_back({m_label7, 2});
    for (size_t row = 0; row < kRows; ++row) {
        bevels.push_back({m_poji[row], 2});
        for (QLabel* cell : {m_hit[row], m_miss[row], m_score[row], m_dat[row], m_tim[row]})
            bevels.push_back({cell, -2});
    }
    setBevels(std::move(bevels));

    WindowLook::fitClientToChildren(*this);
    Form_Load();
}

void Tscore::Form_Load()
{
    const AppState& state = m_services.state;
    const auto table = ScoreTable::load(m_services.settings.snapshot(), state.CurrentUser, state.ScoreView);
    // The selection dialog sets a view before it opens this window; any other value leaves the
    // table empty rather than showing a table nobody chose.
    if (!table)
        return;
    m_label2->setText(table->user);
    m_label4->setText(table->totalHits);
    m_label6->setText(table->totalUses);
    m_label7->setText(table->caption);
    // This class's kRows indexes an array sized by ScoreTable::kRows. Both are 9 and must change
    // together, or the loop would run past the array or leave rows out.
    for (size_t row = 0; row < kRows; ++row) {
        const ScoreRow& cells = table->rows[row];
        m_poji[row]->setText(cells.name);
        m_hit[row]->setText(cells.hits);
        m_miss[row]->setText(cells.misses);
        m_score[row]->setText(cells.score);
        m_dat[row]->setText(cells.date);
        m_tim[row]->setText(cells.time);
    }
}

void Tscore::Command2_Click()
{
    QWidget* selection = parentWidget();
    // Qt defers a WA_DeleteOnClose deletion to the event loop, which is why m_services can still
    // be used below.
    closeDialog();
    if (selection) {
        selection->raise();
        selection->activateWindow();
    } else {
        m_services.navigator.show(WindowId::ScoreSelection);
    }
}
