/*
 * Lets the user edit the registered Japanese list in a two-column table and writes it back to
 * disk. m_document is what gets saved and the table mirrors it, so row numbers and entry indexes
 * must stay in step. An edit in a cell goes into the document, and the row is then drawn again
 * from there. Drawing a cell raises the same signal as typing in one, and m_filling tells the two
 * apart. Changes mark the window modified, which closing asks about, and a save goes through only
 * when JapaneseListText::problemOf finds nothing wrong with any entry.
 */
#include "japanese/JapaneseEditor.h"

#include "look/AccessibleRoles.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/MessageBoxes.h"
#include "japanese/JapaneseList.h"
#include "settings/DurableFile.h"
#include "settings/FileReader.h"

#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("登録日本語の編集");

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    // Enter is left to the entry fields, where it moves on to the reading and then adds the item;
    // an auto-default button in a dialog would take it.
    made->setAutoDefault(false);
    return made;
}

} // namespace

// The path is worked out once, so loading and saving use the same file for as long as the window
// lives.
JapaneseEditor::JapaneseEditor(AppServices& services, QWidget* parent)
    : QWidget(parent), m_services(services),
      m_path(JapaneseList::pathOf(services.state, JapaneseList::kRegisteredList))
{
    setObjectName(QStringLiteral("JapaneseEditor"));
    // Qt deletes the editor once a close is accepted, so it must be created with new, and a plain
    // pointer kept elsewhere is dangling after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt puts its modified mark where "[*]" stands, and shows nothing there while
    // setWindowModified is false.
    setWindowTitle(kCaption + QStringLiteral("[*]"));

    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("Items"));
    m_table->setAccessibleName(QStringLiteral("登録した言葉（書き方と読み）"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("書き方"), QStringLiteral("読み")});
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumSize(420, 260);

    m_written = new QLineEdit(this);
    m_written->setObjectName(QStringLiteral("WrittenEntry"));
    m_reading = new QLineEdit(this);
    m_reading->setObjectName(QStringLiteral("ReadingEntry"));
    auto* writtenLabel = new QLabel(QStringLiteral("書き方(&W)"), this);
    writtenLabel->setBuddy(m_written);
    auto* readingLabel = new QLabel(QStringLiteral("読み(&Y)"), this);
    readingLabel->setBuddy(m_reading);
    QPushButton* add = button(this, QStringLiteral("Add"), QStringLiteral("追加(&A)"));
    QPushButton* remove = button(this, QStringLiteral("Delete"), QStringLiteral("削除(&D)"));
    m_save = button(this, QStringLiteral("Save"), QStringLiteral("保存(&S)"));
    QPushButton* close = button(this, QStringLiteral("Close"), QStringLiteral("閉じる(&C)"));
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Note"));
    AccessibleRoles::setNote(*m_note);
    m_note->setWordWrap(true);
    // Room for two lines is reserved, so a note that wraps once fits in the height already there.
    m_note->setMinimumHeight(2 * fontMetrics().height());

    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(writtenLabel);
    entryRow->addWidget(m_written, 1);
    entryRow->addWidget(readingLabel);
    entryRow->addWidget(m_reading, 1);
    entryRow->addWidget(add);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(remove);
    bottom->addStretch();
    bottom->addWidget(m_save);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(entryRow);
    layout->addWidget(m_note);
    layout->addLayout(bottom);
    // The window cannot be resized by hand and follows the layout's size hint, so the minimum
    // sizes set above decide how large it is.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(add, &QPushButton::clicked, this, &JapaneseEditor::addEntry);
    // setFocus also has an overload taking a reason; qOverload<> picks the one without arguments.
    connect(m_written, &QLineEdit::returnPressed, m_reading, qOverload<>(&QWidget::setFocus));
    connect(m_reading, &QLineEdit::returnPressed, this, &JapaneseEditor::addEntry);
    connect(remove, &QPushButton::clicked, this, &JapaneseEditor::deleteCurrent);
    connect(m_save, &QPushButton::clicked, this, &JapaneseEditor::save);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_table, &QTableWidget::cellChanged, this, &JapaneseEditor::cellEdited);
    connect(m_table, &QTableWidget::currentCellChanged, this, &JapaneseEditor::showCurrentNote);

    // Loading fills the table and may write the note or disable the save button, so it has to come
    // after all of them exist.
    load();
    m_written->setFocus();
}

void JapaneseEditor::load()
{
    const FileReader::Result file = FileReader::read(m_path, FileReader::kWordListLimit);
    // No file yet means an empty list, not an error: m_canSave stays true and the first save
    // writes to the path.
    if (file.status == FileReader::Status::Missing)
        return;
    if (!file.ok() || !JapaneseListText::read(file.bytes, m_document)) {
        // What cannot be read is not written over: the user may mend the file by other means.
        m_canSave = false;
        m_save->setEnabled(false);
        m_document = JapaneseListText::Document{};
        m_note->setText(
            QStringLiteral("%1 を読めないので、保存できません。").arg(QDir::toNativeSeparators(m_path)));
        return;
    }
    showEntries();
}

// Rebuilds the table from the document. m_filling stays set across all rows, so that cellEdited
// does not take the filling for edits and mark the list modified.
void JapaneseEditor::showEntries()
{
    m_filling = true;
    m_table->setRowCount(int(m_document.entries.size()));
    for (int row = 0; row < int(m_document.entries.size()); ++row)
        showRow(row);
    m_filling = false;
    showCurrentNote();
}

void JapaneseEditor::showRow(int row)
{
    // The earlier value is put back at the end instead of false, because showEntries calls this
    // with the flag already set and needs it to stay set for its remaining rows.
    const bool filling = m_filling;
    m_filling = true;
    const JapaneseListText::Entry& entry = m_document.entries[row];
    const bool usable = JapaneseListText::problemOf(entry).isEmpty();
    const QStringList texts{entry.written, entry.reading};
    for (int column = 0; column < 2; ++column) {
        QTableWidgetItem* item = m_table->item(row, column);
        // Rows made by setRowCount have no items yet, so a cell gets its item the first time it is
        // drawn and keeps it afterwards.
        if (!item) {
            item = new QTableWidgetItem;
            m_table->setItem(row, column, item);
        }
        item->setText(texts[column]);
        // Items the drill cannot use stand out; the note says why.
        item->setForeground(usable ? m_table->palette().text() : QBrush(Qt::red));
    }
    m_filling = filling;
}

// Keeps the flag that closeEvent reads and the mark in the title together; change m_modified only
// through here.
void JapaneseEditor::setModified(bool modified)
{
    m_modified = modified;
    setWindowModified(modified);
}

// Takes the entry fields into the list, or returns false with the fields untouched and the focus
// on the one to mend: the written form if it is empty, otherwise the reading.
bool JapaneseEditor::addEntry()
{
    const JapaneseListText::Entry entry{m_written->text().trimmed(), m_reading->text().trimmed()};
    const QString problem = JapaneseListText::problemOf(entry);
    if (!problem.isEmpty()) {
        m_note->setText(problem);
        AccessibleRoles::announce(*m_note);
        (entry.written.isEmpty() ? m_written : m_reading)->setFocus();
        return false;
    }
    // The document grows before the table, because making the new row current runs
    // showCurrentNote, which looks that row up in the document. With three entries the new one
    // gets index 3, and the row count becomes 4.
    m_document.entries.append(entry);
    m_table->setRowCount(int(m_document.entries.size()));
    showRow(int(m_document.entries.size()) - 1);
    m_table->setCurrentCell(int(m_document.entries.size()) - 1, 0);
    m_written->clear();
    m_reading->clear();
    m_written->setFocus();
    setModified(true);
    return true;
}

void JapaneseEditor::deleteCurrent()
{
    const int row = m_table->currentRow();
    // currentRow is -1 while no cell is current, as in an empty table.
    if (row < 0 || row >= int(m_document.entries.size()))
        return;
    // The entry leaves the document first; the comment lines that stood above it in the file are
    // kept and pass to what follows.
    JapaneseListText::remove(m_document, row);
    m_filling = true;
    m_table->removeRow(row);
    m_filling = false;
    setModified(true);
    // Removing the row can move the current cell while the row numbers are still shifting, so the
    // note is worked out again once table and document agree.
    showCurrentNote();
}

// Stores a cell the user has changed. The trimmed text goes into the document and showRow puts it
// back in the cell, so " いぬ " ends up as "いぬ" in both. A bad value is kept and marked, not
// refused, since written form and reading often have to be changed one after the other.
void JapaneseEditor::cellEdited(int row, int column)
{
    if (m_filling || row < 0 || row >= int(m_document.entries.size()))
        return;
    const QString text = m_table->item(row, column)->text().trimmed();
    (column == 0 ? m_document.entries[row].written : m_document.entries[row].reading) = text;
    showRow(row);
    setModified(true);
    showCurrentNote();
}

void JapaneseEditor::showCurrentNote()
{
    // The message that the file cannot be read must stay, so neither moving through the table nor
    // editing replaces it.
    if (!m_canSave)
        return;
    const int row = m_table->currentRow();
    const QString problem = row >= 0 && row < int(m_document.entries.size())
                                ? JapaneseListText::problemOf(m_document.entries[row])
                                : QString();
    // Rows are shown counted from 1, so index 2 reads "3 行目". The problem text is inserted last
    // because it may quote a "%" from the reading, which a later arg could take for a placeholder.
    m_note->setText(problem.isEmpty() ? QStringLiteral("%1 項目").arg(m_document.entries.size())
                                      : QStringLiteral("%1 行目: %2").arg(row + 1).arg(problem));
    // Only problems are announced; the plain item count would otherwise be spoken at each move
    // between rows.
    if (!problem.isEmpty())
        AccessibleRoles::announce(*m_note);
}

// Returns true only once the list is on disk; closeEvent relies on this to decide whether the
// window may go.
bool JapaneseEditor::save()
{
    if (!m_canSave)
        return false;
    // All entries are checked before anything is written, and the first bad one stops the save and
    // becomes the current row.
    for (int row = 0; row < int(m_document.entries.size()); ++row) {
        const QString problem = JapaneseListText::problemOf(m_document.entries[row]);
        if (!problem.isEmpty()) {
            m_table->setCurrentCell(row, 1);
            m_services.boxes.warning(QStringLiteral("%1 行目: %2").arg(row + 1).arg(problem) +
                                         m_services.state.CrLf + QStringLiteral("直してから保存してください"),
                                     kCaption);
            return false;
        }
    }
    if (!DurableFile::replace(m_path, JapaneseListText::write(m_document))) {
        m_services.boxes.warning(QStringLiteral("保存できませんでした") + m_services.state.CrLf +
                                     QDir::toNativeSeparators(m_path),
                                 kCaption);
        return false;
    }
    // Cleared only after the replacement succeeded, so a failed save leaves the changes marked and
    // closing still asks about them.
    setModified(false);
    m_note->setText(QStringLiteral("保存しました。次の日本語入力練習から使われます。"));
    return true;
}

// Keys arrive here when the focused child has not used them, so Escape while a cell is being
// edited ends that edit and does not close the window.
void JapaneseEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void JapaneseEditor::closeEvent(QCloseEvent* event)
{
    if (m_modified) {
        // As the words' editor asks: save and close, close without saving, or stay.
        const BoxAnswer answer = m_services.boxes.show(
            {QStringLiteral("保存していない変更があります") + m_services.state.CrLf +
                 QStringLiteral("保存して閉じますか？"),
             kCaption, BoxButtons::SaveDiscardCancel, BoxIcon::Question, BoxAnswer::Save});
        // A save that fails has said why; the window stays with the changes.
        if (answer == BoxAnswer::Cancel || (answer == BoxAnswer::Save && !save())) {
            event->ignore();
            return;
        }
    }
    // Reached with nothing to save, after a successful save, or when the user chose to discard.
    event->accept();
}
