#pragma once

#include "word/WordListDocument.h"

#include <QList>
#include <QStringList>
#include <QUndoStack>
#include <QWidget>

#include <memory>

struct AppServices;
class FileDialogs;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The editor of the registered words (ttango.dat), opened from the title window's "ﾌｧｲﾙｴﾃﾞｨﾄ".
// Every word is checked as it enters the list (WordListDocument); every change is one step on the
// undo stack; saving writes the list to the data folder, where the next word drill reads it.
//
// Keys: Enter in the entry field adds, F2 or a double click edits the current word in place,
// Delete deletes it, Ctrl+Up / Ctrl+Down move it, Ctrl+V pastes one word per line, Ctrl+Z / Ctrl+Y
// undo and redo (in a text field, its own typing while it has any), Ctrl+S saves, Escape closes;
// every button also has its Alt letter.
class WordEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WordEditor)

public:
    // Without file dialogs of its own, the services' are used.
    explicit WordEditor(AppServices& services, FileDialogs* fileDialogs = nullptr, QWidget* parent = nullptr);
    ~WordEditor() override;

    const QStringList& words() const { return m_words; }
    QUndoStack& undoStack() { return m_undo; }

    // The commands' one way to change the list: the words shown and the row made current.
    void apply(const QStringList& words, int currentRow);

    void addEntry();
    void editCurrent();
    void deleteCurrent();
    void moveCurrent(int step);
    void sortWords();
    void importFile();
    void pasteWords(const QString& text);
    void restoreProgramList();
    bool saveWords();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    class RetypingDelegate;

    // The parts of making the window, in order.
    void makeControls();
    void layOut();
    void makeShortcuts();
    void connectControls();
    void loadList();

    QPushButton* addButton(const QString& name, const QString& caption);
    void change(const QString& text, const QStringList& after, int currentRow);
    void itemEdited(QListWidgetItem* item);
    void commitEdit(int row, const QString& text);
    void addWords(const QStringList& entries, const QString& what);
    void refresh();
    void showCurrentNote();
    int currentRow() const;
    bool pasteIfSeveralLines(QObject* watched);

    AppServices& m_services;
    FileDialogs& m_fileDialogs;
    QStringList m_words;
    QList<WordCheck> m_checks; // of m_words, row by row
    QUndoStack m_undo;
    bool m_refreshing = false;

    QLabel* m_listLabel = nullptr;
    QLabel* m_entryLabel = nullptr;
    QListWidget* m_list = nullptr;
    RetypingDelegate* m_editDelegate = nullptr;
    QLineEdit* m_entry = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;
    QPushButton* m_sort = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_undoButton = nullptr;
    QPushButton* m_redoButton = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
};
