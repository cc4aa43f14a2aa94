#pragma once

#include "app/HelpIndex.h"

#include <QWidget>

class MessageBoxes;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTextBrowser;

// The program's own help viewer for the help set KBR.HLP: the pages of the help folder, with a
// contents page and a keyword search over the index.
class HelpViewer final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpViewer)

public:
    // helpFolder ends in '/'.
    HelpViewer(HelpIndex index, QString helpFolder, MessageBoxes& boxes, QWidget* parent = nullptr);

    void showContents();
    void showKeywordSearch();
    // false, after a warning, when the page is not in the help folder.
    bool openPage(const QString& page);

    bool isSearching() const;
    QString currentPage() const;

private:
    void fillKeywordList(const QString& typed);
    void openSelectedKeyword();
    bool eventFilter(QObject* watched, QEvent* event) override;

    HelpIndex m_index;
    QString m_helpFolder;
    MessageBoxes& m_boxes;
    QList<HelpKeyword> m_shownKeywords;

    QPushButton* m_contentsButton = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_backButton = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTextBrowser* m_topic = nullptr;
    QWidget* m_searchPanel = nullptr;
    QLineEdit* m_keyword = nullptr;
    QListWidget* m_keywordList = nullptr;
    QPushButton* m_display = nullptr;
};
