#pragma once

#include "japanese/JapaneseListText.h"

#include <QList>
#include <QWidget>

struct AppServices;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The editor of the registered Japanese list (登録日本語, nihongo.txt in the data folder), opened
// from the registered words' editor. Each item is a written form and its reading; a reading that
// cannot be typed both in romaji and in kana is refused as it is added and marked when edited, and
// the list is saved only when every item can be practised, every line not edited as it was. A file
// that cannot be read as text is never written over.
class JapaneseEditor final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JapaneseEditor)

public:
    explicit JapaneseEditor(AppServices& services, QWidget* parent = nullptr);

    const QList<JapaneseListText::Entry>& entries() const { return m_document.entries; }
    bool isModified() const { return m_modified; }

    // The written form and reading in the entry fields, added at the end when both ways type it.
    bool addEntry();
    void deleteCurrent();
    bool save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void showEntries();
    void showRow(int row);
    void cellEdited(int row, int column);
    void showCurrentNote();
    void setModified(bool modified);

    AppServices& m_services;
    QString m_path;
    bool m_canSave = true;
    bool m_modified = false;
    bool m_filling = false;
    JapaneseListText::Document m_document;

    QTableWidget* m_table = nullptr;
    QLineEdit* m_written = nullptr;
    QLineEdit* m_reading = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_save = nullptr;
};
