/*
 * Lets a screen reader walk a set of separate labels as one table, through the toolkit's
 * accessibility interfaces. The grid keeps guarded pointers to the labels and works out rows,
 * texts and areas from them at each question, so a changed label needs no update here. One
 * accessible object turns child indexes into row and column; the objects for headings and cells
 * hold only their position and ask the grid through it. The factory that makes the table object is
 * installed with the first grid built. Column headings must be set before rows are added, because
 * their number fixes the width of each row.
 */
#include "scores/ScoreGrid.h"

#include <QAccessibleWidget>
#include <QLabel>

#include <map>
#include <tuple>

namespace {

class GridAccessible;

// A heading or a cell of the table. The table makes each when it is first asked for and deletes
// them with itself, as the toolkit's own tables do with their items.
class CellAccessible final : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    // Keeps a reference to the table, which stays good because the table deletes its cells in its
    // own destructor.
    CellAccessible(GridAccessible& table, int row, int column) : m_table(table), m_row(row), m_column(column)
    {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_column; }
    int rowIndex() const override { return m_row; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

private:
    GridAccessible& m_table;
    int m_row;
    int m_column;
};

// The grid as a table: its children are the column headings, then row by row the row's heading
// and its cells.
class GridAccessible final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit GridAccessible(ScoreGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
    // The cells have no QObject whose end would release them, so the table must delete each one it
    // registered; deleting by id also removes it from the toolkit's registry.
    ~GridAccessible() override
    {
        for (const auto& [key, id] : m_ids)
            QAccessible::deleteAccessibleInterface(id);
    }
    Q_DISABLE_COPY_MOVE(GridAccessible)

    ScoreGrid* grid() const { return static_cast<ScoreGrid*>(widget()); }
    // The heading or cell at row and column (-1 for the headings), made once; nullptr outside.
    QAccessibleInterface* part(int row, int column) const
    {
        const ScoreGrid* table = grid();
        // The corner (-1, -1) is refused because no label stands where the two kinds of headings
        // meet.
        if (!table || row < -1 || row >= table->rowCount() || column < -1 || column >= table->columnCount() ||
            (row == -1 && column == -1))
            return nullptr;
        const auto key = std::make_pair(row, column);
        // Kept by position, not by label: when a row above gains or loses its heading text, the
        // same object simply reads what now stands at its place.
        if (const auto known = m_ids.find(key); known != m_ids.end())
            return QAccessible::accessibleInterface(known->second);
        // The toolkit's child functions are const, yet a cell must hand out its table as a
        // non-const parent, hence the cast.
        auto* made = new CellAccessible(*const_cast<GridAccessible*>(this), row, column);
        m_ids.emplace(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !grid())
            return QAccessibleWidget::text(t);
        // Named by its caption, as the window shows it; before a table is chosen by what it is.
        const QLabel* caption = grid()->caption();
        const QString name = caption ? caption->text().trimmed() : QString();
        return name.isEmpty() ? QStringLiteral("成績表") : name;
    }

    int childCount() const override
    {
        const ScoreGrid* table = grid();
        // With 6 columns and 8 rows: 6 * 9 + 8 = 62, that is 6 column headings and 8 rows of 7,
        // the row heading included.
        return table ? table->columnCount() * (table->rowCount() + 1) + table->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        const ScoreGrid* table = grid();
        if (!table || index < 0)
            return nullptr;
        const int columns = table->columnCount();
        if (index < columns)
            return part(-1, index);
        // Past the column headings each row takes columns + 1 places, its heading first. With 6
        // columns, index 15 leaves 9: 9 / 7 is row 1, 9 % 7 - 1 is column 1; index 13 leaves 7 and
        // gives column -1, the heading of row 1. An index past the end gives a row that part()
        // refuses.
        const int inRows = index - columns;
        return part(inRows / (columns + 1), inRows % (columns + 1) - 1);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const ScoreGrid* table = grid();
        if (!table || !child)
            return -1;
        // Only parts already made can match, so the search through the known ids is enough and
        // creates nothing.
        for (const auto& [key, id] : m_ids) {
            if (QAccessible::accessibleInterface(id) != child)
                continue;
            const auto [row, column] = key;
            // The inverse of child(): with 6 columns, row 1 and column 1 give 6 + 1 * 7 + 1 + 1 =
            // 15.
            return row == -1 ? column : table->columnCount() + row * (table->columnCount() + 1) + column + 1;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Tries the parts in reading order, in screen coordinates, making those not asked for
        // before. A point between the labels of neighbouring parts finds nothing.
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface* found = child(index);
            if (found && found->rect().contains(x, y))
                return found;
        }
        return nullptr;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessibleInterface* caption() const override
    {
        QLabel* label = grid() ? grid()->caption() : nullptr;
        return label ? QAccessible::queryAccessibleInterface(label) : nullptr;
    }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Headings are not cells here, so the -1 that part() accepts is turned away first.
        return row < 0 || column < 0 ? nullptr : part(row, column);
    }
    QString columnDescription(int column) const override
    {
        return column < 0 || !grid() ? QString() : grid()->text(-1, column);
    }
    QString rowDescription(int row) const override
    {
        return row < 0 || !grid() ? QString() : grid()->text(row, -1);
    }
    int columnCount() const override { return grid() ? grid()->columnCount() : 0; }
    int rowCount() const override { return grid() ? grid()->rowCount() : 0; }

    // Nothing in the table can be chosen: it only shows the results.
    int selectedCellCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // Row and column to registered id; mutable because the const lookups fill it on demand.
    mutable std::map<std::pair<int, int>, QAccessible::Id> m_ids;
};

// A cell outlives its row when headings go blank and the row count shrinks; it then reports itself
// invalid, and valid again once the row is back.
bool CellAccessible::isValid() const
{
    const ScoreGrid* grid = m_table.grid();
    return grid && m_row < grid->rowCount() && m_column < grid->columnCount();
}

QWindow* CellAccessible::window() const
{
    return m_table.window();
}

QAccessibleInterface* CellAccessible::parent() const
{
    return &m_table;
}

QString CellAccessible::text(QAccessible::Text t) const
{
    const ScoreGrid* grid = m_table.grid();
    return t == QAccessible::Name && grid ? grid->text(m_row, m_column) : QString();
}

QRect CellAccessible::rect() const
{
    const ScoreGrid* grid = m_table.grid();
    if (!grid)
        return {};
    // A place without labels gives an empty area, which contains no point, so childAt() passes
    // over it.
    const QRect area = grid->area(m_row, m_column);
    return QRect(grid->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::Role CellAccessible::role() const
{
    if (m_row == -1)
        return QAccessible::ColumnHeader;
    return m_column == -1 ? QAccessible::RowHeader : QAccessible::Cell;
}

QAccessible::State CellAccessible::state() const
{
    QAccessible::State state;
    const ScoreGrid* grid = m_table.grid();
    state.invisible = !grid || !grid->isVisible();
    return state;
}

void* CellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // Headings do not offer the cell interface; they are told apart by their role alone.
    if (type == QAccessible::TableCellInterface && role() == QAccessible::Cell)
        return static_cast<QAccessibleTableCellInterface*>(this);
    return nullptr;
}

QList<QAccessibleInterface*> CellAccessible::columnHeaderCells() const
{
    if (QAccessibleInterface* heading = m_table.part(-1, m_column))
        return {heading};
    return {};
}

QList<QAccessibleInterface*> CellAccessible::rowHeaderCells() const
{
    if (QAccessibleInterface* heading = m_table.part(m_row, -1))
        return {heading};
    return {};
}

QAccessibleInterface* CellAccessible::table() const
{
    return &m_table;
}

QAccessibleInterface* gridAccessible(const QString& className, QObject* object)
{
    // The toolkit also asks with the names of base classes, so anything but the grid's own name is
    // left to other factories.
    if (className != QLatin1String(ScoreGrid::staticMetaObject.className()))
        return nullptr;
    auto* grid = qobject_cast<ScoreGrid*>(object);
    return grid ? new GridAccessible(grid) : nullptr;
}

} // namespace

ScoreGrid::ScoreGrid(QWidget* window) : QWidget(window)
{
    // The toolkit asks its factories for a widget's accessible object; this one answers for the
    // grid only, so installing it once for the program is enough.
    static const bool installed = [] {
        QAccessible::installFactory(&gridAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // Applies to the labels inside the grid as well, so the mouse reaches what lies beneath them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ScoreGrid::setCaption(QLabel* caption)
{
    m_caption = caption;
}

void ScoreGrid::setColumnHeadings(const std::vector<QLabel*>& headings)
{
    // To be called before addRow(): rows already added keep their old number of cells, while
    // labelsAt() indexes them by the new count.
    m_headings.assign(headings.begin(), headings.end());
}

void ScoreGrid::addRow(QLabel* heading, const std::vector<Cell>& cells)
{
    Row row{heading, {}};
    for (const Cell& cell : cells)
        row.cells.emplace_back(cell.begin(), cell.end());
    // Makes the row exactly as wide as the headings: with 6 headings, a row given 5 cells gets an
    // empty sixth, and cells beyond the sixth are dropped. labelsAt() relies on this when it
    // indexes without a check.
    row.cells.resize(m_headings.size());
    m_rows.push_back(std::move(row));
}

int ScoreGrid::columnCount() const
{
    return static_cast<int>(m_headings.size());
}

// Counts by asking for rows until none is left, so the result follows the headings' present texts
// and may differ from one call to the next.
int ScoreGrid::rowCount() const
{
    int count = 0;
    while (readRow(count))
        ++count;
    return count;
}

// Numbers only the rows whose heading has a text. If the second of three headings is blank, row 1
// is the third one stored; a deleted heading counts as blank.
const ScoreGrid::Row* ScoreGrid::readRow(int row) const
{
    if (row < 0)
        return nullptr;
    int seen = 0;
    for (const Row& each : m_rows) {
        if (!each.heading || each.heading->text().trimmed().isEmpty())
            continue;
        if (seen++ == row)
            return &each;
    }
    return nullptr;
}

std::vector<QLabel*> ScoreGrid::labelsAt(int row, int column) const
{
    std::vector<QLabel*> labels;
    // Only the column is checked here; a row outside the table comes back from readRow() as
    // nullptr and leaves the list empty.
    if (column < -1 || column >= columnCount() || (row == -1 && column == -1))
        return labels;
    const auto add = [&labels](QLabel* label) {
        // Labels that were never given or have since been deleted are null and are left out, so
        // callers can use each pointer unchecked.
        if (label)
            labels.push_back(label);
    };
    if (row == -1) {
        add(m_headings[static_cast<size_t>(column)]);
    } else if (const Row* read = readRow(row)) {
        if (column == -1) {
            add(read->heading);
        } else {
            for (QLabel* label : read->cells[static_cast<size_t>(column)])
                add(label);
        }
    }
    return labels;
}

QString ScoreGrid::text(int row, int column) const
{
    QStringList texts;
    for (const QLabel* label : labelsAt(row, column)) {
        const QString shown = label->text().trimmed();
        // Blank labels are skipped before joining, so a cell with " 5/12" and an empty second
        // label reads "5/12" with no blank after it.
        if (!shown.isEmpty())
            texts.append(shown);
    }
    return texts.join(u' ');
}

QRect ScoreGrid::area(int row, int column) const
{
    QRect area;
    // Uniting with the empty starting area gives the first label's own rectangle; further labels
    // widen it to a box around them all, gaps included. The geometry is relative to a label's
    // parent, so the labels must be direct children of the grid for these to be its coordinates.
    for (const QLabel* label : labelsAt(row, column))
        area |= label->geometry();
    return area;
}
