/*
 * Shows help pages in a window whose stack holds either a text browser or a keyword search panel.
 * The contents button and a chosen keyword both lead to openPage, which checks the page before it
 * switches the stack and sets the browser's source. Links clicked inside a page are followed by
 * the browser itself, and local files then pass through loadResource. The search panel refills its
 * list on each change of the typed text, and m_shownKeywords holds the entries behind the visible
 * rows, so the two must change together.
 */
#include "app/HelpViewer.h"

#include "app/MessageBoxes.h"
#include "look/WindowLook.h"
#include "settings/FileReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kHelpTitle = QStringLiteral("ﾍﾙﾌﾟ");

// Pages, style sheets and pictures of the help folder are read like every other file of the
// program: a pipe or a device in their place, or a huge file, shows nothing instead of hanging.
class HelpPageBrowser final : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    // The browser calls this for the page itself as well as for what the page names. An invalid
    // QVariant tells it that nothing was loaded; names that do not resolve to a local file are
    // left to the base class.
    QVariant loadResource(int type, const QUrl& name) override
    {
        // A style sheet or picture named by a page is found beside the page.
        const QUrl url = name.isRelative() && source().isLocalFile() ? source().resolved(name) : name;
        if (!url.isLocalFile())
            return QTextBrowser::loadResource(type, name);
        FileReader::Result file = FileReader::read(url.toLocalFile(), FileReader::kHelpLimit);
        return file.ok() ? QVariant(std::move(file.bytes)) : QVariant();
    }
};

} // namespace

// The index and folder are moved into the members, so the body must read m_index and m_helpFolder,
// not the emptied parameters.
HelpViewer::HelpViewer(HelpIndex index, QString helpFolder, MessageBoxes& boxes, QWidget* parent)
    : QWidget(parent), m_index(std::move(index)), m_helpFolder(std::move(helpFolder)), m_boxes(boxes)
{
    setObjectName(QStringLiteral("HelpViewer"));
    // Keeps this a window of its own even when a parent is given; the parent then still owns it.
    setWindowFlag(Qt::Window);
    setWindowTitle(m_index.title().isEmpty() ? QStringLiteral("Kibarin ヘルプ") : m_index.title());

    m_contentsButton = new QPushButton(QStringLiteral("目次(&C)"), this);
    m_contentsButton->setObjectName(QStringLiteral("Contents"));
    m_searchButton = new QPushButton(QStringLiteral("キーワード(&K)"), this);
    m_searchButton->setObjectName(QStringLiteral("Search"));
    m_backButton = new QPushButton(QStringLiteral("戻る(&B)"), this);
    m_backButton->setObjectName(QStringLiteral("Back"));
    // There is no page to return to yet; the browser's backwardAvailable signal switches the
    // button from here on.
    m_backButton->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_contentsButton);
    buttons->addWidget(m_searchButton);
    buttons->addWidget(m_backButton);
    buttons->addStretch();
    // Closed from the keyboard as well: the button, and Escape anywhere in the window.
    auto* close = new QPushButton(QStringLiteral("閉じる(&X)"), this);
    close->setObjectName(QStringLiteral("Close"));
    buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    m_topic = new HelpPageBrowser(this);
    m_topic->setObjectName(QStringLiteral("Topic"));
    m_topic->setAccessibleName(QStringLiteral("ヘルプの本文"));
    // Links to web addresses are not handed to the desktop's browser.
    m_topic->setOpenExternalLinks(false);
    m_topic->setSearchPaths({m_helpFolder});
    // The pages are written for a light page (navy headings, blue links): the page keeps its own
    // colours whatever the desktop's scheme, so that every text on it stays readable.
    QPalette page = m_topic->palette();
    // All three groups are set, or the page would fall back to the desktop's colours once the
    // window is inactive or disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        page.setColor(group, QPalette::Base, Qt::white);
        page.setColor(group, QPalette::Text, Qt::black);
        page.setColor(group, QPalette::Link, QColor(0x00, 0x00, 0xCC));
        page.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1A, 0x8B));
    }
    m_topic->setPalette(page);
    // A page's links take their colour from the application's palette when the page is read, not
    // from the viewer's: a dark desktop's light link colour would be faint on the white page.
    m_topic->document()->setDefaultStyleSheet(
        QStringLiteral("a { color: %1; }").arg(page.color(QPalette::Active, QPalette::Link).name()));

    m_searchPanel = new QWidget(this);
    m_searchPanel->setObjectName(QStringLiteral("KeywordSearch"));
    m_keyword = new QLineEdit(m_searchPanel);
    m_keyword->setObjectName(QStringLiteral("Keyword"));
    m_keywordList = new QListWidget(m_searchPanel);
    m_keywordList->setObjectName(QStringLiteral("KeywordList"));
    m_keywordList->setAccessibleName(QStringLiteral("キーワードの一覧"));
    m_display = new QPushButton(QStringLiteral("表示(&D)"), m_searchPanel);
    m_display->setObjectName(QStringLiteral("Display"));
    auto* typeLabel = new QLabel(QStringLiteral("探す語を入力してください(&W):"), m_searchPanel);
    // The label's Alt+W goes to its buddy, since a label takes no input itself.
    typeLabel->setBuddy(m_keyword);
    auto* chooseLabel =
        new QLabel(QStringLiteral("項目を選んで［表示］を押してください(&N):"), m_searchPanel);
    chooseLabel->setBuddy(m_keywordList);
    auto* searchLayout = new QVBoxLayout(m_searchPanel);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(typeLabel);
    searchLayout->addWidget(m_keyword);
    searchLayout->addWidget(chooseLabel);
    searchLayout->addWidget(m_keywordList, 1);
    auto* displayRow = new QHBoxLayout;
    displayRow->addStretch();
    displayRow->addWidget(m_display);
    searchLayout->addLayout(displayRow);

    m_stack = new QStackedWidget(this);
    // The first widget added becomes the current one, so a new viewer starts on the still empty
    // topic and isSearching is false.
    m_stack->addWidget(m_topic);
    m_stack->addWidget(m_searchPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_stack, 1);

    connect(m_contentsButton, &QPushButton::clicked, this, &HelpViewer::showContents);
    connect(m_searchButton, &QPushButton::clicked, this, &HelpViewer::showKeywordSearch);
    // Back also leaves the search panel. After the contents and then a second page, pressing it
    // while searching shows the contents, not the second page.
    connect(m_backButton, &QPushButton::clicked, this, [this] {
        m_stack->setCurrentWidget(m_topic);
        m_topic->backward();
    });
    connect(m_topic, &QTextBrowser::backwardAvailable, m_backButton, &QPushButton::setEnabled);
    connect(m_keyword, &QLineEdit::textChanged, this, &HelpViewer::fillKeywordList);
    connect(m_keyword, &QLineEdit::returnPressed, this, &HelpViewer::openSelectedKeyword);
    connect(m_keywordList, &QListWidget::itemActivated, this, &HelpViewer::openSelectedKeyword);
    connect(m_display, &QPushButton::clicked, this, &HelpViewer::openSelectedKeyword);
    // Lets eventFilter see the field's keys before the field handles them.
    m_keyword->installEventFilter(this);

    // Filled by hand once: clearing a field that is already empty emits no textChanged, so the
    // first showKeywordSearch would otherwise show an empty list.
    fillKeywordList(QString());
    resize(560, 440);
    WindowLook::centreOnScreen(*this);
}

void HelpViewer::showContents()
{
    openPage(m_index.contentsPage());
}

void HelpViewer::showKeywordSearch()
{
    m_stack->setCurrentWidget(m_searchPanel);
    // When text was left from an earlier search, this emits textChanged, and fillKeywordList lists
    // the whole index again.
    m_keyword->clear();
    m_keyword->setFocus();
}

bool HelpViewer::openPage(const QString& page)
{
    // "keys.html#home" splits into the file "keys.html" and the anchor "home"; without a '#' the
    // anchor is empty.
    const QString file = page.section(QLatin1Char('#'), 0, 0);
    const QString anchor = page.section(QLatin1Char('#'), 1);
    const QString path = m_helpFolder + file;
    // The name is checked before the file is touched, and the read serves only as a test, as the
    // browser reads the page again. Failing here leaves the current view as it was.
    if (!HelpIndex::isPlainPageName(page) || !FileReader::read(path, FileReader::kHelpLimit).ok()) {
        m_boxes.warning(QStringLiteral("ヘルプのページ ") + file + QStringLiteral(" が見つかりません"),
                        kHelpTitle);
        return false;
    }
    // The anchor is set separately because fromLocalFile takes a '#' as part of the file name.
    QUrl url = QUrl::fromLocalFile(path);
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_stack->setCurrentWidget(m_topic);
    m_topic->setSource(url);
    // With the focus on the page, the arrow and page keys scroll it at once.
    m_topic->setFocus();
    return true;
}

bool HelpViewer::isSearching() const
{
    return m_stack->currentWidget() == m_searchPanel;
}

QString HelpViewer::currentPage() const
{
    // The browser keeps its source while the search panel covers it, so this still names the last
    // page then. The result has the form openPage takes, and is empty before the first page.
    const QUrl source = m_topic->source();
    if (source.isEmpty())
        return {};
    const QString file = QFileInfo(source.toLocalFile()).fileName();
    return source.hasFragment() ? file + QLatin1Char('#') + source.fragment() : file;
}

void HelpViewer::fillKeywordList(const QString& typed)
{
    // Row n of the list is entry n of m_shownKeywords; openSelectedKeyword relies on this.
    m_shownKeywords = m_index.search(typed);
    m_keywordList->clear();
    for (const HelpKeyword& entry : m_shownKeywords)
        m_keywordList->addItem(entry.keyword);
    // Selecting the first match lets Enter in the search field open it without touching the list.
    if (!m_shownKeywords.isEmpty())
        m_keywordList->setCurrentRow(0);
    m_display->setEnabled(!m_shownKeywords.isEmpty());
}

void HelpViewer::openSelectedKeyword()
{
    // The row is -1 when nothing matches, and Enter in the field still arrives here although the
    // display button is disabled.
    const int row = m_keywordList->currentRow();
    if (row < 0 || row >= m_shownKeywords.size())
        return;
    // Looked up by row, not by text, so equal keywords for different pages each open their own.
    openPage(m_shownKeywords[row].page);
}

bool HelpViewer::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow keys in the search field move through the list, so the hand stays on the keys.
    if (watched == m_keyword && event->type() == QEvent::KeyPress) {
        // The cast is valid only because the event type was checked first.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The list handles the key without taking the focus; returning true then keeps the
            // field from handling it too.
            QCoreApplication::sendEvent(m_keywordList, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
