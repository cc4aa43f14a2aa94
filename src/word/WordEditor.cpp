/*
 * Edits a list of words in a window and saves it to the user's word file. m_words is the list
 * itself, m_checks holds one verdict per row, and the list widget mirrors the two. A change builds
 * a complete new list and goes through change(), whose undo command calls apply() to install it
 * and refresh() to redraw. An edit in place arrives from the widget instead, through itemEdited()
 * and commitEdit(), and then takes the same way. The undo stack's clean mark, set by a successful
 * save, drives the window's modified mark and the question on closing.
 */
#include "word/WordEditor.h"

#include "look/AccessibleRoles.h"

#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/FileDialogs.h"
#include "app/MessageBoxes.h"
#include "app/Navigator.h"
#include "settings/Blanks.h"
#include "settings/FileReader.h"
#include "word/WordListDocument.h"
#include "word/WordLists.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kCaption = QStringLiteral("登録単語の編集");
// Enough for an imported file of any sensible size; a wrong choice cannot fill the memory.
constexpr qsizetype kMaxImportBytes = 4 * 1024 * 1024;
// Refused words named in the summary of an import; the rest are counted.
constexpr int kRefusalsNamed = 5;
// Of a refused word, the summary quotes this much: a line of a file that is no word list can be
// thousands of characters long, and the box would not fit on the screen.
constexpr qsizetype kQuotedCharacters = 20;

// The same red as #c00000 in markedWord(), so that a refused row and its marked characters match;
// change both together.
const QColor kRefusedColour{0xC0, 0x00, 0x00};
const QColor kDuplicateColour{0x00, 0x00, 0xC0};

// One change of the list, kept whole: the lists are small, and a step that restores exactly what
// was there cannot drift from the list.
class ListChange final : public QUndoCommand
{
public:
    // The rows travel with the lists, so that undo also puts the selection back where it was; -1
    // stands for no current row.
    ListChange(WordEditor& editor, const QString& text, QStringList before, int rowBefore, QStringList after,
               int rowAfter)
        : QUndoCommand(text), m_editor(editor), m_before(std::move(before)), m_after(std::move(after)),
          m_rowBefore(rowBefore), m_rowAfter(rowAfter)
    {}
    // QUndoStack::push() calls redo() at once, so pushing the command is what makes the change the
    // first time too.
    void redo() override { m_editor.apply(m_after, m_rowAfter); }
    void undo() override { m_editor.apply(m_before, m_rowBefore); }

private:
    WordEditor& m_editor;
    QStringList m_before;
    QStringList m_after;
    int m_rowBefore;
    int m_rowAfter;
};

// The word as rich text with the characters no key types marked.
QString markedWord(const WordCheck& check)
{
    QString html;
    for (const QString& character : WordListDocument::characters(check.word)) {
        // The note label shows rich text: an unescaped < or & in a word would be read as markup
        // instead of being shown.
        const QString escaped = character.toHtmlEscaped();
        // Compared unescaped, because lacking holds the plain characters. A lacking space becomes
        // a non-breaking one, since rich text can collapse an ordinary space and its underline
        // would then not be seen.
        if (check.lacking.contains(character))
            html += QStringLiteral("<span style=\"color:#c00000; text-decoration:underline;\">%1</span>")
                        .arg(character == u" " ? QStringLiteral("&nbsp;") : escaped);
        else
            html += escaped;
    }
    return html;
}

QString quoted(const QString& word)
{
    // Counted and cut as the reader sees the characters, never half of one.
    const QStringList characters = WordListDocument::characters(word);
    // A word of exactly 20 characters is quoted whole; one of 25 gives its first 20, an ellipsis
    // and the count 25.
    if (characters.size() <= kQuotedCharacters)
        return QStringLiteral("「%1」").arg(word);
    return QStringLiteral("「%1…」（%2 文字）")
        .arg(QStringList(characters.mid(0, kQuotedCharacters)).join(QString()))
        .arg(characters.size());
}

// Why a file chosen for an import could not be read, in words the learner can act on.
QString readFailure(FileReader::Status status)
{
    // Three causes have a sentence of their own; Unreadable takes the general one after the
    // switch. Ok shares it only formally, as importFile() asks for a reason only when the read was
    // not ok.
    switch (status) {
    case FileReader::Status::Missing:
        return QStringLiteral("ファイルが見つかりません");
    case FileReader::Status::TooLarge:
        // 4 * 1024 * 1024 divided by 1024 * 1024 gives 4, so the message follows the limit when
        // the constant changes. The division is whole-numbered: a limit that is not a full number
        // of megabytes would be told rounded down.
        return QStringLiteral("ファイルが大きすぎます（取り込めるのは %1 MB まで）")
            .arg(kMaxImportBytes / (1024 * 1024));
    case FileReader::Status::NotRegular:
        return QStringLiteral("普通のファイルではありません（フォルダーや装置は取り込めません）");
    case FileReader::Status::Unreadable:
    case FileReader::Status::Ok:
        break;
    }
    return QStringLiteral("読み取りが許されていないか、読み込み中に失敗しました");
}

} // namespace

// The editor of a word edited in place opens with the text given, once: a refused edit opens
// again with what was typed, for correction.
class WordEditor::RetypingDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void openWith(const QString& text) { m_text = text; }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* field = qobject_cast<QLineEdit*>(editor);
        if (field && m_text) {
            field->setText(*m_text);
            // Used up here, so that the next editor opens on its item's own text again and not on
            // an old refused one.
            m_text.reset();
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    // Mutable because the base class declares setEditorData() const, and yet the text has to be
    // used up there. Without a value, the item's text is loaded as usual.
    mutable std::optional<QString> m_text;
};

WordEditor::WordEditor(AppServices& services, FileDialogs* fileDialogs, QWidget* parent)
    : QWidget(parent), m_services(services), m_fileDialogs(fileDialogs ? *fileDialogs : services.files)
{
    setObjectName(QStringLiteral("WordEditor"));
    // Qt shows the [*] as an asterisk while the window is marked as modified and hides it
    // otherwise.
    setWindowTitle(kCaption + QStringLiteral("[*]"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    // The order matters: the layout and the connections need the controls to exist, and loadList()
    // fills them by way of apply() and refresh().
    makeControls();
    layOut();
    makeShortcuts();
    connectControls();
    loadList();
    m_entry->setFocus();
}

void WordEditor::makeControls()
{
    m_listLabel = new QLabel(QStringLiteral("登録単語(&L)"), this);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("WordList"));
    m_list->setAccessibleName(QStringLiteral("登録単語"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_list->setMinimumSize(260, 320);
    m_list->installEventFilter(this);
    m_listLabel->setBuddy(m_list);
    // setItemDelegate() does not take ownership; the list is made the delegate's parent, so the
    // delegate goes when the list does.
    m_editDelegate = new RetypingDelegate(m_list);
    m_list->setItemDelegate(m_editDelegate);

    m_entryLabel = new QLabel(QStringLiteral("新しい単語(&W)"), this);
    m_entry = new QLineEdit(this);
    m_entry->setObjectName(QStringLiteral("WordEntry"));
    m_entry->installEventFilter(this);
    m_entryLabel->setBuddy(m_entry);
    m_add = addButton(QStringLiteral("Add"), QStringLiteral("追加(&A)"));

    // Each letter after an & is an Alt key of this one window, for labels and buttons alike. A new
    // caption needs a letter not yet used, because a letter used twice would no longer press its
    // button directly.
    m_edit = addButton(QStringLiteral("Edit"), QStringLiteral("変更(&E)"));
    m_delete = addButton(QStringLiteral("Delete"), QStringLiteral("削除(&D)"));
    m_up = addButton(QStringLiteral("Up"), QStringLiteral("上へ(&U)"));
    m_down = addButton(QStringLiteral("Down"), QStringLiteral("下へ(&N)"));
    m_sort = addButton(QStringLiteral("Sort"), QStringLiteral("並べ替え(&O)"));
    m_import = addButton(QStringLiteral("Import"), QStringLiteral("取り込み(&I)..."));
    m_restore = addButton(QStringLiteral("Restore"), QStringLiteral("元に戻す(&R)..."));
    m_undoButton = addButton(QStringLiteral("Undo"), QStringLiteral("取り消し(&Z)"));
    m_redoButton = addButton(QStringLiteral("Redo"), QStringLiteral("やり直し(&Y)"));
    m_save = addButton(QStringLiteral("Save"), QStringLiteral("保存(&S)"));
    m_close = addButton(QStringLiteral("Close"), QStringLiteral("閉じる(&C)"));
    // The Japanese drill's registered list has an editor of its own, opened beside this one.
    QPushButton* japanese = addButton(QStringLiteral("JapaneseList"), QStringLiteral("登録日本語(&J)..."));
    connect(japanese, &QPushButton::clicked, this,
            [this] { m_services.navigator.show(WindowId::JapaneseEditor); });

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("Note"));
    AccessibleRoles::setNote(*m_note);
    m_note->setTextFormat(Qt::RichText);
    m_note->setWordWrap(true);
    // Room for two lines is kept even when the note is empty, so that the window, which is sized
    // by its layout, does not jump whenever a short note comes or goes.
    m_note->setMinimumHeight(2 * fontMetrics().height());
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Count"));
}

void WordEditor::layOut()
{
    auto* side = new QVBoxLayout;
    for (QPushButton* button : {m_edit, m_delete, m_up, m_down, m_sort})
        side->addWidget(button);
    side->addSpacing(12);
    side->addWidget(m_import);
    side->addWidget(m_restore);
    // makeControls() keeps this button in a local variable only, so it is found by its object
    // name; the name must stay the same in both places.
    side->addWidget(findChild<QPushButton*>(QStringLiteral("JapaneseList")));
    side->addSpacing(12);
    side->addWidget(m_undoButton);
    side->addWidget(m_redoButton);
    side->addStretch();
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(m_listLabel);
    listColumn->addWidget(m_list);
    listColumn->addWidget(m_count);
    auto* top = new QHBoxLayout;
    top->addLayout(listColumn, 1);
    top->addLayout(side);
    auto* entryRow = new QHBoxLayout;
    entryRow->addWidget(m_entryLabel);
    entryRow->addWidget(m_entry, 1);
    entryRow->addWidget(m_add);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(m_save);
    bottom->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(entryRow);
    layout->addWidget(m_note);
    layout->addLayout(bottom);
    // The window takes the size its contents ask for and follows them, and the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void WordEditor::makeShortcuts()
{
    // An action needs no menu to carry a shortcut, but it must be added to the window: without
    // addAction() the keys would do nothing. With the window as context they work whichever of its
    // controls has the focus, unless that control claims the key first.
    auto shortcut = [this](const QKeySequence& keys, auto handler) {
        auto* action = new QAction(this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, handler);
        addAction(action);
    };
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { m_undo.undo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { m_undo.redo(); });
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_S), [this] { saveWords(); });
}

void WordEditor::connectControls()
{
    connect(m_add, &QPushButton::clicked, this, &WordEditor::addEntry);
    connect(m_entry, &QLineEdit::returnPressed, this, &WordEditor::addEntry);
    connect(m_edit, &QPushButton::clicked, this, &WordEditor::editCurrent);
    connect(m_delete, &QPushButton::clicked, this, &WordEditor::deleteCurrent);
    connect(m_up, &QPushButton::clicked, this, [this] { moveCurrent(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { moveCurrent(1); });
    connect(m_sort, &QPushButton::clicked, this, &WordEditor::sortWords);
    connect(m_import, &QPushButton::clicked, this, &WordEditor::importFile);
    connect(m_restore, &QPushButton::clicked, this, &WordEditor::restoreProgramList);
    connect(m_undoButton, &QPushButton::clicked, &m_undo, &QUndoStack::undo);
    connect(m_redoButton, &QPushButton::clicked, &m_undo, &QUndoStack::redo);
    connect(m_save, &QPushButton::clicked, this, &WordEditor::saveWords);
    // The button, the title bar and Escape all end in closeEvent(), so the question about unsaved
    // changes is asked in one place.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_list, &QListWidget::itemChanged, this, &WordEditor::itemEdited);
    // apply() and refresh() can move the current row themselves. The flag keeps such a move from
    // starting another refresh in the middle, while the rows and m_words may not yet match.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] {
        if (!m_refreshing)
            refresh();
    });
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { setWindowModified(!clean); });
    // The stack signals this after its index has moved, on a push, an undo or a redo. The refresh
    // inside apply() runs earlier, while the command is still being carried out, so it is this one
    // that sets the Undo and Redo buttons right.
    connect(&m_undo, &QUndoStack::indexChanged, this, [this] { refresh(); });
}

void WordEditor::loadList()
{
    const AppState& state = m_services.state;
    const QString path =
        WordLists::ListFolder(state, WordLists::kRegisteredList) + WordListDocument::kFileName;
    const WordListDocument::FileRead read = WordListDocument::read(path);
    // Only an unreadable file is told to the user, because saving would then replace words that
    // were never shown. With any other status the editor opens on whatever words the read gave,
    // possibly none.
    if (read.status == WordListDocument::FileStatus::Unreadable)
        m_services.boxes.warning(QStringLiteral("単語ファイルを読めませんでした") + state.CrLf + path +
                                     state.CrLf + QStringLiteral("保存すると、この一覧で置き換わります"),
                                 kCaption);
    // Applied directly, not through change(): what was loaded is the starting point, so the stack
    // stays clean and closing straight away asks nothing.
    apply(read.words, read.words.isEmpty() ? -1 : 0);
}

WordEditor::~WordEditor()
{
    // The commands refer to this window; they go before its controls do. An edit in place still
    // open commits as its editor goes, which must not reach this window any more.
    disconnect(m_list, nullptr, this, nullptr);
    // Clearing a stack that held commands signals indexChanged and so runs refresh() once more.
    // The controls it touches still exist here; they are destroyed later, with the base class.
    m_undo.clear();
}

QPushButton* WordEditor::addButton(const QString& name, const QString& caption)
{
    auto* button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

int WordEditor::currentRow() const
{
    return m_list->currentRow();
}

// Installs a complete list with its current row. m_words and m_checks are replaced together,
// because refresh() reads one check for each row. The current row is taken away first and set
// again only once the items match the new list. A row outside the list, such as -1, leaves none
// current. It records nothing for undo; that is the business of change().
void WordEditor::apply(const QStringList& words, int currentRow)
{
    m_words = words;
    m_checks = WordListDocument::checkRows(m_words);
    m_refreshing = true;
    m_list->setCurrentRow(-1);
    m_refreshing = false;
    refresh();
    if (currentRow >= 0 && currentRow < m_words.size()) {
        m_refreshing = true;
        m_list->setCurrentRow(currentRow);
        m_refreshing = false;
        m_list->scrollToItem(m_list->item(currentRow));
    }
    // The refresh above ran with no current row; this one sets the buttons and the note for the
    // row just chosen.
    refresh();
}

void WordEditor::refresh()
{
    // Items are kept and only their texts changed, so that an edit still open on one is not
    // pulled from under it.
    m_refreshing = true;
    // Items are matched with words by position. When the first of three words is deleted, the last
    // item goes and the first two get new texts. takeItem() hands the item over to the caller,
    // hence the delete.
    while (m_list->count() > m_words.size())
        delete m_list->takeItem(m_list->count() - 1);
    while (m_list->count() < m_words.size()) {
        // Constructing an item with the list as its parent also appends it, which is what brings
        // this loop to its end. List items are not editable unless the flag is added.
        auto* item = new QListWidgetItem(m_list);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    for (int row = 0; row < m_words.size(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // A data change makes the view load an editor open on that item afresh, over what is being
        // typed, so whatever already matches is left alone.
        if (item->text() != m_words[row])
            item->setText(m_words[row]);
        const WordCheck& check = m_checks[row];
        const QString note = WordListDocument::message(check);
        if (item->toolTip() != note)
            item->setToolTip(note);
        // Refusal is tested first and so wins over a duplicate. The empty brush gives a row its
        // ordinary colour back once its word is in order.
        const QBrush brush = check.refused()                           ? QBrush(kRefusedColour)
                             : check.problem == WordProblem::Duplicate ? QBrush(kDuplicateColour)
                                                                       : QBrush();
        if (item->foreground() != brush)
            item->setForeground(brush);
    }
    m_refreshing = false;

    const int row = currentRow();
    const bool hasRow = row >= 0 && row < m_words.size();
    m_edit->setEnabled(hasRow);
    m_delete->setEnabled(hasRow);
    m_up->setEnabled(hasRow && row > 0);
    m_down->setEnabled(hasRow && row + 1 < m_words.size());
    m_sort->setEnabled(m_words.size() > 1);
    m_undoButton->setEnabled(m_undo.canUndo());
    m_redoButton->setEnabled(m_undo.canRedo());
    m_count->setText(
        QStringLiteral("%1 語（%2 語まで）").arg(m_words.size()).arg(WordListDocument::kMaxWords));
    showCurrentNote();
}

void WordEditor::showCurrentNote()
{
    const int row = currentRow();
    if (row < 0 || row >= m_words.size()) {
        m_note->clear();
        return;
    }
    const WordCheck& check = m_checks[row];
    QStringList notes;
    // The label takes rich text, so messages are escaped here, while markedWord() has already
    // escaped the word and its own markup must stay as it is.
    if (check.problem == WordProblem::NotOnKeyboard)
        notes.append(markedWord(check) + QStringLiteral("<br>") +
                     WordListDocument::message(check).toHtmlEscaped() +
                     QStringLiteral("。この単語は出題されません"));
    else if (check.problem != WordProblem::None)
        notes.append(WordListDocument::message(check).toHtmlEscaped());
    // A refused word gets its refusal alone. The length note can stand under a duplicate's
    // message, or by itself for a word with no problem.
    if (!check.refused()) {
        if (const QString length = WordListDocument::lengthNote(check.word); !length.isEmpty())
            notes.append(length.toHtmlEscaped());
    }
    m_note->setText(notes.join(QStringLiteral("<br>")));
    AccessibleRoles::announce(*m_note);
}

// Records a change with the list as it stands now as the state to go back to. The stack owns the
// command and carries it out inside push(), so m_words is already the new list on return; callers
// must read what they need of the old one before. The parameter hides the method of the same name,
// hence this->currentRow().
void WordEditor::change(const QString& text, const QStringList& after, int currentRow)
{
    m_undo.push(new ListChange(*this, text, m_words, this->currentRow(), after, currentRow));
}

void WordEditor::addEntry()
{
    const QString text = m_entry->text();
    // What is added later is check.word, not the typed text; the two differ when, for example,
    // blanks were typed in front.
    const WordCheck check = WordListDocument::check(m_words, text);
    if (check.refused()) {
        m_services.boxes.warning(WordListDocument::message(check), kCaption);
        m_entry->setFocus();
        if (check.problem == WordProblem::NotOnKeyboard) {
            // firstLacking counts from the start of the checked word, which has lost its leading
            // blanks, while the field still shows them. With two blanks in front and firstLacking
            // 2, the selection starts at 4.
            qsizetype leading = 0;
            while (leading < text.size() && Blanks::isBlank(text[leading]))
                ++leading;
            // Its size is counted in UTF-16 units, as the field counts, so a character made of two
            // units is selected whole. NotOnKeyboard must come with at least one lacking
            // character, or there would be no first one.
            const QString first = check.lacking.constFirst();
            m_entry->setSelection(int(leading + check.firstLacking), int(first.size()));
        }
        return;
    }
    // A duplicate is allowed, but only after a yes; a no leaves the text in the field.
    if (check.problem == WordProblem::Duplicate &&
        !m_services.boxes.askYesNo(WordListDocument::message(check) + m_services.state.CrLf +
                                       QStringLiteral("もう一つ追加しますか？"),
                                   kCaption)) {
        m_entry->setFocus();
        return;
    }
    QStringList after = m_words;
    after.append(check.word);
    change(QStringLiteral("追加"), after, int(after.size() - 1));
    // Emptied with its own undo history: Ctrl+Z in the field now undoes the list, not the field.
    m_entry->setText(QString());
    m_entry->setFocus();
}

void WordEditor::editCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    m_list->setFocus();
    // This only opens the editor. The result comes back later through the list's itemChanged
    // signal, in itemEdited().
    m_list->editItem(m_list->item(row));
}

void WordEditor::itemEdited(QListWidgetItem* item)
{
    // refresh() sets texts, tooltips and colours, which raise the same signal; without this test
    // they would be taken for edits by the user.
    if (m_refreshing)
        return;
    // Judged once the edit has closed: a box shown while the item is still being committed would
    // let the closing editor commit a second time.
    const int row = m_list->row(item);
    const QString text = item->text();
    // The row and the text are captured, not the item, because a refresh may have rewritten or
    // deleted the item before the timer runs. With this as its context, the call is dropped if the
    // window is destroyed first.
    QTimer::singleShot(0, this, [this, row, text] { commitEdit(row, text); });
}

// The item already shows the typed text while m_words still holds the old word. So a rejected edit
// is taken back by refresh(), which writes the old word over it, and an accepted one goes through
// change().
void WordEditor::commitEdit(int row, const QString& text)
{
    // The list may have become shorter between the edit and this delayed call.
    if (row < 0 || row >= m_words.size())
        return;
    const WordCheck check = WordListDocument::check(m_words, text, row);
    // An edit that comes to the same word, such as one that only put blanks in front, makes no
    // undo step and does not mark the list as changed; refresh() brings the item's text back into
    // line.
    if (check.word == m_words[row]) {
        refresh();
        return;
    }
    if (check.refused()) {
        refresh(); // the word as it was
        m_services.boxes.warning(WordListDocument::message(check), kCaption);
        // Open again on what was typed, so that it can be corrected rather than typed anew.
        if (QListWidgetItem* item = m_list->item(row)) {
            m_list->setCurrentRow(row);
            m_list->setFocus();
            // The text must be handed over before editItem(), which fills the new editor as it
            // opens.
            m_editDelegate->openWith(text);
            m_list->editItem(item);
        }
        return;
    }
    if (check.problem == WordProblem::Duplicate &&
        !m_services.boxes.askYesNo(WordListDocument::message(check) + m_services.state.CrLf +
                                       QStringLiteral("このまま変更しますか？"),
                                   kCaption)) {
        refresh();
        return;
    }
    QStringList after = m_words;
    after[row] = check.word;
    change(QStringLiteral("変更"), after, row);
}

void WordEditor::deleteCurrent()
{
    const int row = currentRow();
    if (row < 0 || row >= m_words.size())
        return;
    QStringList after = m_words;
    after.removeAt(row);
    // The word that moves into the gap becomes current. Of three words, deleting row 1 gives
    // min(1, 1) = 1, and deleting row 2 gives min(2, 1) = 1. Deleting the only word gives min(0,
    // -1) = -1, no row at all.
    change(QStringLiteral("削除"), after, std::min(row, int(after.size()) - 1));
}

void WordEditor::moveCurrent(int step)
{
    const int row = currentRow();
    const int to = row + step;
    // The row needs its own test: with no current row, a step of 1 gives 0, which looks like a
    // valid target.
    if (row < 0 || to < 0 || to >= m_words.size())
        return;
    QStringList after = m_words;
    after.move(row, to);
    // The moved word stays current, so pressing the button again carries the same word further.
    change(step < 0 ? QStringLiteral("上へ") : QStringLiteral("下へ"), after, to);
}

void WordEditor::sortWords()
{
    QStringList after = m_words;
    // Alphabetical whatever the case; of two words that differ in case only, the upper-case first.
    std::stable_sort(after.begin(), after.end(), [](const QString& a, const QString& b) {
        // The list apple, Banana, Apple becomes Apple, apple, Banana: ignoring case the first and
        // last are equal, so the plain comparison decides, and A comes before a in Unicode.
        const int folded = a.compare(b, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : a < b;
    });
    // A list already in order makes no undo step and is not marked as changed.
    if (after == m_words)
        return;
    const int row = currentRow();
    // The selection follows the word to its new place; when the same word stands there several
    // times, it goes to the first of them.
    change(QStringLiteral("並べ替え"), after, row >= 0 ? int(after.indexOf(m_words[row])) : -1);
}

// Takes in the words of an import or a paste and reports on them. The accepted ones are added as a
// single change, so one undo removes them all; when none is accepted, nothing is pushed and the
// list keeps its state. The second parameter is the undo step's text.
void WordEditor::addWords(const QStringList& entries, const QString& what)
{
    const QString& crLf = m_services.state.CrLf;
    const WordListDocument::ImportResult result = WordListDocument::checkImport(m_words, entries);
    if (!result.accepted.isEmpty()) {
        QStringList after = m_words + result.accepted;
        change(what, after, int(after.size() - 1));
    }
    QString summary = result.accepted.isEmpty()
                          ? QStringLiteral("追加できる単語がありませんでした")
                          : QStringLiteral("%1 語を追加しました").arg(result.accepted.size());
    // Unlike addEntry(), this does not ask about duplicates: they are among the words added, and
    // the summary says how many there are.
    if (result.duplicates > 0)
        summary += crLf + QStringLiteral("（うち %1 語は、同じ単語がすでにあります）").arg(result.duplicates);
    const auto longWords =
        std::count_if(result.accepted.begin(), result.accepted.end(), [](const QString& word) {
            return WordListDocument::characters(word).size() > WordListDocument::kWordLineCharacters;
        });
    if (longWords > 0)
        summary += crLf + QStringLiteral("（うち %1 語は %2 文字より長く、単語練習では中ほどしか見えません）")
                              .arg(longWords)
                              .arg(WordListDocument::kWordLineCharacters);
    if (!result.refused.isEmpty()) {
        summary += crLf + crLf + QStringLiteral("追加しなかった単語: %1 語").arg(result.refused.size());
        // With eight refusals, five are named with their reasons and the last line counts the
        // other three.
        for (int i = 0; i < result.refused.size() && i < kRefusalsNamed; ++i) {
            const WordCheck& refused = result.refused[i];
            summary +=
                crLf + quoted(refused.word) + QStringLiteral(": ") + WordListDocument::message(refused);
        }
        if (result.refused.size() > kRefusalsNamed)
            summary += crLf + QStringLiteral("ほか %1 語").arg(result.refused.size() - kRefusalsNamed);
    }
    // A box appears only when there is something to remark on or nothing was added. The plain
    // success goes into the note, and it must be written after change(), whose refresh fills the
    // same label with the current row's note.
    if (result.refused.isEmpty() && result.duplicates == 0 && longWords == 0 && !result.accepted.isEmpty())
        m_note->setText(summary.toHtmlEscaped());
    else
        m_services.boxes.information(summary, kCaption);
}

void WordEditor::importFile()
{
    const std::optional<QString> path = m_fileDialogs.openFile(
        this, QStringLiteral("単語の取り込み"), QDir::homePath(),
        QStringLiteral("単語ファイルとテキストファイル (*.dat *.txt);;単語ファイル (*.dat);;"
                       "テキストファイル (*.txt);;すべてのファイル (*)"));
    if (!path)
        return;
    const QString& crLf = m_services.state.CrLf;
    const FileReader::Result file = FileReader::read(*path, kMaxImportBytes);
    if (!file.ok()) {
        m_services.boxes.warning(QStringLiteral("ファイルを読めませんでした") + crLf + *path + crLf +
                                     readFailure(file.status),
                                 kCaption);
        return;
    }
    // Tested on the raw bytes before they are decoded, so that a file that is not text is turned
    // away as a whole and not reported as a long row of refused words.
    if (!WordListDocument::isText(file.bytes)) {
        m_services.boxes.warning(QStringLiteral("ファイルを取り込めませんでした") + crLf + *path + crLf +
                                     QStringLiteral("テキストファイルではありません（NUL 文字があります）"),
                                 kCaption);
        return;
    }
    // A .dat file is a word list; any other file holds one word per line.
    const WordListDocument::ImportFormat format =
        QFileInfo(*path).suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0
            ? WordListDocument::ImportFormat::WordList
            : WordListDocument::ImportFormat::OneWordPerLine;
    addWords(WordListDocument::entriesOf(WordListDocument::decodeImported(file.bytes), format),
             QStringLiteral("取り込み"));
}

void WordEditor::pasteWords(const QString& text)
{
    // Clipboard text is already Unicode, so it skips the decoding a file needs; it is split one
    // word per line, like an imported text file.
    addWords(WordListDocument::entriesOf(text, WordListDocument::ImportFormat::OneWordPerLine),
             QStringLiteral("貼り付け"));
}

void WordEditor::restoreProgramList()
{
    const AppState& state = m_services.state;
    if (!m_services.boxes.askYesNo(QStringLiteral("登録単語をプログラムに付いていた単語に戻しますか？") +
                                       state.CrLf +
                                       QStringLiteral("保存するまで、単語ファイルは変わりません"),
                                   kCaption))
        return;
    const WordListDocument::FileRead own = WordListDocument::readProgramList(state.AppDir);
    // Only a list that was really read may replace the words; going on after a failure could empty
    // the user's list.
    if (own.status != WordListDocument::FileStatus::Read) {
        m_services.boxes.warning(QStringLiteral("プログラムの単語ファイルが見つかりません") + state.CrLf +
                                     state.AppDir + WordListDocument::kFileName,
                                 kCaption);
        return;
    }
    // Made as an ordinary change, so undo brings the user's own words back.
    change(QStringLiteral("元に戻す"), own.words, own.words.isEmpty() ? -1 : 0);
}

// Returns true only when the file has been written. Each failure has been told to the user before
// false comes back, so closeEvent() can simply keep the window open.
bool WordEditor::saveWords()
{
    const AppState& state = m_services.state;
    // Loading and restoring apply the words they read without turning refused ones away, so the
    // list can hold one that cannot be saved. It is looked for before the file is touched.
    if (const auto unsavable = WordListDocument::firstUnsavable(m_words)) {
        const auto& [row, check] = *unsavable;
        // The row counts from zero and the message from one: index 4 is told as word 5.
        m_list->setCurrentRow(int(row));
        m_list->setFocus();
        m_services.boxes.warning(QStringLiteral("%1 番目の「%2」: ").arg(row + 1).arg(check.word) +
                                     WordListDocument::message(check) + state.CrLf +
                                     QStringLiteral("直すか削除してから保存してください"),
                                 kCaption);
        return false;
    }
    const QString path = state.DataDir + WordListDocument::kFileName;
    if (WordListDocument::save(m_words, state.DataDir, state.AppDir) != WordListDocument::SaveResult::Saved) {
        m_services.boxes.warning(QStringLiteral("単語ファイルを保存できませんでした") + state.CrLf + path +
                                     state.CrLf + QStringLiteral("前の単語ファイルはそのまま残っています"),
                                 kCaption);
        return false;
    }
    // Marks this point of the history as the saved one. Undoing past it shows the window as
    // modified again, and redoing back to it clears the mark.
    m_undo.setClean();
    // setClean() does not move the stack's index, so no refresh follows and this note stays until
    // the next one.
    m_note->setText(QStringLiteral("保存しました。次の単語練習から使われます"));
    return true;
}

// Returns true when the paste has been dealt with here. In the list any paste adds words, even a
// single line; in the entry field only text with a line break does, since the field would put all
// the lines into one word.
bool WordEditor::pasteIfSeveralLines(QObject* watched)
{
    const QString text = QApplication::clipboard()->text();
    const bool severalLines = text.contains(u'\n') || text.contains(u'\r');
    // One line pasted into the entry field is ordinary typing.
    if (watched == m_entry && !severalLines)
        return false;
    pasteWords(text);
    return true;
}

bool WordEditor::eventFilter(QObject* watched, QEvent* event)
{
    // Qt first offers a key as ShortcutOverride. If the control accepts it, the key comes as an
    // ordinary KeyPress; if not, a window shortcut may take it. Both events pass through here, and
    // returning true keeps an event from the control itself.
    if ((watched == m_list || watched == m_entry) &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Z / Ctrl+Y in the field undo and redo its own typing; with nothing of it to undo or
        // redo, the field leaves them to the window, which undoes the list. The field itself knows
        // only the platform's keys (on X11 its redo is Ctrl+Shift+Z alone), so the window's two
        // keys are handed to it here.
        if (watched == m_entry) {
            const QKeyCombination pressed = key->keyCombination();
            const bool undo = pressed == (Qt::CTRL | Qt::Key_Z) || key->matches(QKeySequence::Undo);
            const bool redo = pressed == (Qt::CTRL | Qt::Key_Y) || key->matches(QKeySequence::Redo);
            if (undo || redo) {
                const bool own = undo ? m_entry->isUndoAvailable() : m_entry->isRedoAvailable();
                if (event->type() == QEvent::ShortcutOverride) {
                    // Accepted, the key comes back as a KeyPress and undoes the field's typing;
                    // ignored, it goes on to the window's action and undoes the list. True is
                    // returned in both cases, or the field would see the event and could accept a
                    // key it has no use for.
                    event->setAccepted(own);
                    return true;
                }
                if (own)
                    undo ? m_entry->undo() : m_entry->redo();
                return own;
            }
        }
        if (key->matches(QKeySequence::Paste)) {
            // This only claims the key; the pasting happens at the KeyPress that follows, so it is
            // done once.
            if (event->type() == QEvent::ShortcutOverride) {
                event->accept();
                return false;
            }
            return pasteIfSeveralLines(watched);
        }
        // Limited to KeyPress because the same key passes as ShortcutOverride first: acting on
        // both would delete two words or move a word two places.
        if (watched == m_list && event->type() == QEvent::KeyPress) {
            const bool control = key->modifiers() & Qt::ControlModifier;
            if (key->key() == Qt::Key_Delete) {
                deleteCurrent();
                return true;
            }
            if (control && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
                moveCurrent(key->key() == Qt::Key_Up ? -1 : 1);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void WordEditor::keyPressEvent(QKeyEvent* event)
{
    // Reached only when no control took the key: an edit in place closes on its own Escape.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WordEditor::closeEvent(QCloseEvent* event)
{
    if (!m_undo.isClean()) {
        // Discard and a successful save go on to close the window; Cancel and a failed save keep
        // it open. saveWords() runs only when Save was chosen.
        const BoxAnswer answer = m_services.boxes.show(
            {QStringLiteral("保存していない変更があります") + m_services.state.CrLf +
                 QStringLiteral("保存して閉じますか？"),
             kCaption, BoxButtons::SaveDiscardCancel, BoxIcon::Question, BoxAnswer::Save});
        // A save that fails has said why; the window stays with the changes.
        if (answer == BoxAnswer::Cancel || (answer == BoxAnswer::Save && !saveWords())) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Reached only when the window really closes, so a cancelled close does not bring up the title
    // window.
    m_services.navigator.show(WindowId::Title);
}
