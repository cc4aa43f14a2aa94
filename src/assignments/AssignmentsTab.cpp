/*
 * Shows a class's assignments and its pupils' progress, and lets assignments be made, edited,
 * closed and exported. reload() reads the history into m_assignments, works out m_rows from those
 * and builds m_sheet from both; the two tables, the printout, the PDF and the CSV all draw on that
 * one sheet. A change runs through m_editor (closing skips it) to save(), which writes to the
 * history and reloads. A row number of m_list is an index into m_assignments, so the two must stay
 * in the same order.
 */
#include "assignments/AssignmentsTab.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "assignments/AssignmentDialog.h"
#include "history/HistoryStore.h"
#include "levels/Ladder.h"
#include "practice/DateTimeSource.h"
#include "report/ReportPages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* makeTable(const QString& name, const QString& accessible)
{
    auto* table = new QTableWidget;
    table->setObjectName(name);
    table->setAccessibleName(accessible);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSortingEnabled(false);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return table;
}

// Sorting is off while cells go in, because a sorted QTableWidget moves a row as soon as its
// sorted column is set, and later cells would land in other rows. A null sheet leaves the table
// cleared.
void showTable(QTableWidget* table, const SheetTable* sheet, bool sortable)
{
    table->setSortingEnabled(false);
    table->clear();
    if (!sheet)
        return;
    table->setColumnCount(int(sheet->columns.size()));
    QStringList titles;
    for (const SheetColumn& column : sheet->columns)
        titles.append(column.title);
    table->setHorizontalHeaderLabels(titles);
    table->setRowCount(int(sheet->rows.size()));
    for (int r = 0; r < int(sheet->rows.size()); ++r)
        for (int c = 0; c < int(sheet->columns.size()); ++c) {
            auto* item = new QTableWidgetItem(sheet->rows[size_t(r)].value(c));
            bool number = false;
            // Text that is a whole number is stored as an int so that sorting compares values: 9
            // comes before 10, where as text "10" would come first. Text that does not parse, such
            // as "－", stays a string.
            const int value = item->text().toInt(&number);
            if (number)
                item->setData(Qt::DisplayRole, value);
            table->setItem(r, c, item);
        }
    table->setSortingEnabled(sortable);
}

} // namespace

AssignmentsTab::AssignmentsTab(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services), m_files(services, this, QStringLiteral("課題"))
{
    setObjectName(QStringLiteral("AssignmentsPage"));
    // The ladder is read at each call, so the dialog offers the levels as they stand then. A name
    // shared by several levels is offered once, in the place of its first.
    m_editor = [this](const Assignment& assignment) -> std::optional<Assignment> {
        QStringList levels;
        const Levels::Ladder ladder = Levels::load(m_services.state.AppDir);
        for (const Levels::Level& level : ladder.levels)
            if (!levels.contains(level.name))
                levels.append(level.name);
        AssignmentDialog dialog(assignment, levels, this);
        if (!dialog.ask())
            return std::nullopt;
        return dialog.assignment();
    };
    auto* layout = new QVBoxLayout(this);
    m_list = makeTable(QStringLiteral("AssignmentList"), QStringLiteral("課題の一覧"));
    m_progress = makeTable(QStringLiteral("AssignmentProgress"), QStringLiteral("生徒ごとの課題"));
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("AssignmentStatus"));
    m_files.setStatus(m_status);
    auto* edits = new QHBoxLayout;
    auto* create = new QPushButton(QStringLiteral("新しい課題(&N)..."));
    create->setObjectName(QStringLiteral("NewAssignment"));
    auto* edit = new QPushButton(QStringLiteral("課題を編集(&M)..."));
    edit->setObjectName(QStringLiteral("EditAssignment"));
    auto* close = new QPushButton(QStringLiteral("締め切る(&H)"));
    close->setObjectName(QStringLiteral("CloseAssignment"));
    for (QPushButton* button : {create, edit, close}) {
        // Inside a QDialog a push button is auto-default, so Enter could press it; this turns that
        // off.
        button->setAutoDefault(false);
        edits->addWidget(button);
    }
    edits->addStretch(1);
    auto* files = new QHBoxLayout;
    auto* print = new QPushButton(QStringLiteral("課題表を印刷(&I)..."));
    print->setObjectName(QStringLiteral("PrintAssignments"));
    auto* pdf = new QPushButton(QStringLiteral("課題表をPDF保存(&G)..."));
    pdf->setObjectName(QStringLiteral("SaveAssignmentsPdf"));
    auto* csv = new QPushButton(QStringLiteral("課題表をCSV出力(&Q)..."));
    csv->setObjectName(QStringLiteral("SaveAssignmentsCsv"));
    for (QPushButton* button : {print, pdf, csv}) {
        button->setAutoDefault(false);
        files->addWidget(button);
    }
    files->addWidget(m_status, 1);
    layout->addLayout(edits);
    layout->addWidget(new QLabel(QStringLiteral("このPCのクラスの課題（%1）")
                                     .arg(services.state.ClassName.isEmpty() ? QStringLiteral("クラスなし")
                                                                             : services.state.ClassName)));
    layout->addWidget(m_list, 1);
    layout->addWidget(new QLabel(QStringLiteral("生徒ごとの課題（見出しをクリックすると並べ替えます）")));
    layout->addWidget(m_progress, 2);
    layout->addLayout(files);
    // this-> is needed here and for edit: the local button pointers hide the methods of the same
    // name.
    connect(create, &QPushButton::clicked, this, [this] { this->create(); });
    connect(edit, &QPushButton::clicked, this, [this] { this->edit(currentRow()); });
    connect(close, &QPushButton::clicked, this, [this] { closeAssignment(currentRow()); });
    // Only this table opens the editor; m_progress can be sorted by the user, so its rows do not
    // index m_assignments.
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { this->edit(row); });
    connect(print, &QPushButton::clicked, this, [this] {
        m_files.print(QStringLiteral("課題"), [this](QPrinter& printer) {
            ReportPages::paint(printer, m_sheet, m_services.clock.now());
        });
    });
    connect(pdf, &QPushButton::clicked, this, [this] {
        const QString path = m_files.askPdfPath(QStringLiteral("課題"));
        if (!path.isEmpty())
            savePdfTo(path);
    });
    connect(csv, &QPushButton::clicked, this, [this] {
        const QString path = m_files.askCsvPath(QStringLiteral("課題"));
        if (!path.isEmpty())
            saveCsvTo(path, CsvEncoding::Utf8WithBom);
    });
    // Comes last, as it fills m_list and m_progress, which must exist by then.
    reload();
}

// The order matters: the rows hold indexes into m_assignments, and the sheet is built from both.
// Clearing the tables drops the selection, so after a save a row must be chosen again before the
// buttons can edit or close it.
void AssignmentsTab::reload()
{
    m_assignments = m_services.history.assignments();
    m_rows = ClassAssignments::load(m_services.history, m_services.state.ClassName, m_assignments);
    m_sheet = ClassAssignments::sheet(m_services.state.ClassName, m_assignments, m_rows);
    showTable(m_list, m_sheet.table(QStringLiteral("AssignmentList")), false);
    showTable(m_progress, m_sheet.table(QStringLiteral("AssignmentProgress")), true);
}

// -1 stands for no selection, which edit() and closeAssignment() turn down.
int AssignmentsTab::currentRow() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_list->selectedRanges();
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

// Takes a copy so that the time of change can be stamped on it. When the history does not take it,
// the problem is shown and the tables keep what was last read.
bool AssignmentsTab::save(Assignment assignment)
{
    assignment.changedAt = m_services.clock.now();
    if (!m_services.history.saveAssignment(assignment)) {
        m_files.warning(QStringLiteral("課題を記録できませんでした。%1").arg(m_services.history.problem()));
        return false;
    }
    reload();
    m_files.status(QStringLiteral("課題「%1」を記録しました。").arg(assignment.title));
    return true;
}

bool AssignmentsTab::create()
{
    Assignment fresh;
    const QDate today = m_services.clock.now().date();
    fresh.firstDay = today;
    // Six days on makes a span of seven with both ends counted, for example the 1st to the 7th.
    fresh.lastDay = today.addDays(6);
    fresh.target = 3;
    const std::optional<Assignment> made = m_editor(fresh);
    return made && save(*made);
}

bool AssignmentsTab::edit(int row)
{
    if (row < 0 || row >= int(m_assignments.size()))
        return false;
    // The editor returns a copy of its own, so it stays valid when save() reloads and replaces
    // m_assignments.
    const std::optional<Assignment> edited = m_editor(m_assignments[size_t(row)]);
    return edited && save(*edited);
}

bool AssignmentsTab::closeAssignment(int row)
{
    if (row < 0 || row >= int(m_assignments.size()))
        return false;
    // Changed on a copy, so a failed save leaves the entry in m_assignments as it was.
    Assignment closed = m_assignments[size_t(row)];
    closed.closed = true;
    return save(closed);
}

bool AssignmentsTab::savePdfTo(const QString& path)
{
    return m_files.write(path, ReportPages::pdf(m_sheet, m_services.clock.now()));
}

bool AssignmentsTab::saveCsvTo(const QString& path, CsvEncoding encoding)
{
    CsvStatus status = CsvStatus::Written;
    const QByteArray bytes = ReportCsv::bytes(m_sheet, encoding, &status);
    // With this status the method returns before write() is reached, so nothing is written to the
    // path.
    if (status == CsvStatus::NotInCp932) {
        m_files.notInCp932();
        return false;
    }
    return m_files.write(path, bytes);
}
