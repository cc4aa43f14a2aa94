/*
 * Drives a HelpViewer over a few small help pages on disk and checks what it opens, what it warns
 * about and how it closes. init() runs before each test function and each data row, so a test
 * starts with three good pages in a new folder and an empty list of recorded boxes. The index from
 * fixtureIndex() names those pages and one page that is not written. Controls are found by object
 * name, and findChild() gives null for an unknown one, so a control renamed in the viewer has to
 * be renamed here too.
 */
#include "app/HelpViewer.h"
#include "settings/FileReader.h"
#include "support/TestSupport.h"

#include <QFile>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

class tst_HelpViewer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void opensAtItsContents();
    void keywordSearchOpensTheChosenPage_data();
    void keywordSearchOpensTheChosenPage();
    void missingPageIsWarnedAbout();
    void oddPageIsWarnedAbout_data();
    void oddPageIsWarnedAbout();
    void backReturnsToThePreviousPage();
    void linksStayReadableOnADarkDesktop();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();

private:
    // Replaced by init(); dropping the old QTemporaryDir removes its folder and the pages in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends with a slash, because page names are appended to it directly.
    QString m_folder;
    FakeMessageBoxes m_boxes;
};

namespace {

// Heading and body go in as raw HTML, not escaped, so a body can carry links and anchors. The
// bytes are UTF-8 to agree with the charset the page declares.
QByteArray page(const QString& heading, const QString& body = {})
{
    return (QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><h1>") + heading +
            QStringLiteral("</h1>") + body + QStringLiteral("</body></html>"))
        .toUtf8();
}

// The tests depend on the number and order of the four keywords: an empty search lists all four,
// and scores.html is the third. Two keywords share register.html, one of them through an anchor,
// and gone.html has no file in the folder.
HelpIndex fixtureIndex()
{
    return HelpIndex::parse(QStringLiteral("title|テストのヘルプ\ncontents|contents.html\n"
                                           "keyword|ユーザー登録|register.html\n"
                                           "keyword|初期化|register.html#reset\n"
                                           "keyword|成績表示|scores.html\n"
                                           "keyword|なくなったページ|gone.html\n"))
        .value();
}

// Japanese text arrives as committed text of the input method, not as single keys.
void typeText(QWidget* widget, const QString& text)
{
    // An empty string sends no event, which leaves the keyword list unfiltered.
    if (text.isEmpty())
        return;
    // One key press carries the whole string as its text. sendEvent() delivers it before
    // returning, so the list can be checked straight afterwards.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

} // namespace

void tst_HelpViewer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_folder = m_dir->path() + QStringLiteral("/");
    // Qt Test runs every function on the same object, so boxes left from an earlier test would
    // upset the checks that exactly one was shown.
    m_boxes.shown.clear();
    // The link text occurs nowhere else on this page, so the search for it in
    // linksStayReadableOnADarkDesktop() lands on the link.
    TestSupport::writeFile(
        m_folder + QStringLiteral("contents.html"),
        page(QStringLiteral("目次のページ"), QStringLiteral("<a href=\"scores.html\">成績</a>")));
    TestSupport::writeFile(
        m_folder + QStringLiteral("register.html"),
        page(QStringLiteral("登録のページ"), QStringLiteral("<a name=\"reset\"></a>初期化")));
    TestSupport::writeFile(m_folder + QStringLiteral("scores.html"), page(QStringLiteral("成績のページ")));
}

void tst_HelpViewer::opensAtItsContents()
{
    HelpViewer viewer(fixtureIndex(), m_folder, m_boxes);
    viewer.showContents();
    QCOMPARE(viewer.windowTitle(), QStringLiteral("テストのヘルプ"));
    QVERIFY(!viewer.isSearching());
    QCOMPARE(viewer.currentPage(), QStringLiteral("contents.html"));
    QVERIFY(viewer.findChild<QTextBrowser*>(QStringLiteral("Topic"))
                ->toPlainText()
                .contains(QStringLiteral("目次のページ")));
    QVERIFY(m_boxes.shown.isEmpty());
}

void tst_HelpViewer::keywordSearchOpensTheChosenPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("downPresses");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("heading");
    // Typed in hiragana while the keyword is in katakana: the search has to treat the two scripts
    // as equal.
    QTest::newRow("first match by Enter")
        << QStringLiteral("ゆーざー") << 1 << 0 << QStringLiteral("register.html")
        << QStringLiteral("登録のページ");
    // The opened name keeps its anchor, but the heading is that of register.html, the file both
    // keywords share.
    QTest::newRow("anchor of a keyword")
        << QStringLiteral("初期") << 1 << 0 << QStringLiteral("register.html#reset")
        << QStringLiteral("登録のページ");
    // With nothing typed all four keywords are listed and the first is chosen; two presses of Down
    // move from row 0 to row 2, which is scores.html.
    QTest::newRow("arrow key in the field moves the choice")
        << QString() << 4 << 2 << QStringLiteral("scores.html") << QStringLiteral("成績のページ");
}

void tst_HelpViewer::keywordSearchOpensTheChosenPage()
{
    QFETCH(QString, typed);
    QFETCH(int, listed);
    QFETCH(int, downPresses);
    QFETCH(QString, opened);
    QFETCH(QString, heading);
    HelpViewer viewer(fixtureIndex(), m_folder, m_boxes);
    viewer.showContents();
    viewer.showKeywordSearch();
    QVERIFY(viewer.isSearching());

    auto* field = viewer.findChild<QLineEdit*>(QStringLiteral("Keyword"));
    QVERIFY(field->text().isEmpty());
    typeText(field, typed);
    QCOMPARE(viewer.findChild<QListWidget*>(QStringLiteral("KeywordList"))->count(), listed);
    // The keys go to the field, not to the list, so the field itself must pass the arrows on.
    for (int i = 0; i < downPresses; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Return);

    QVERIFY(!viewer.isSearching());
    QCOMPARE(viewer.currentPage(), opened);
    QVERIFY(viewer.findChild<QTextBrowser*>(QStringLiteral("Topic"))->toPlainText().contains(heading));
}

void tst_HelpViewer::missingPageIsWarnedAbout()
{
    HelpViewer viewer(fixtureIndex(), m_folder, m_boxes);
    viewer.showKeywordSearch();
    typeText(viewer.findChild<QLineEdit*>(QStringLiteral("Keyword")), QStringLiteral("なくなった"));
    viewer.findChild<QPushButton*>(QStringLiteral("Display"))->click();

    QCOMPARE(m_boxes.shown.size(), 1);
    // The title is in half-width katakana; the full-width spelling would not compare equal.
    QCOMPARE(m_boxes.shown[0].title, QStringLiteral("ﾍﾙﾌﾟ"));
    QCOMPARE(m_boxes.shown[0].icon, BoxIcon::Warning);
    QVERIFY(m_boxes.shown[0].text.contains(QStringLiteral("gone.html")));
    // After the warning the search stays open, so another keyword can be chosen.
    QVERIFY(viewer.isSearching());
}

void tst_HelpViewer::oddPageIsWarnedAbout_data()
{
    QTest::addColumn<bool>("huge"); // a sparse regular file instead of the odd file
    QTest::addColumn<TestSupport::OddFile>("kind");
    // Opening a pipe that has no writer blocks, and /dev/zero never ends, so a viewer that simply
    // read the page would hang here.
    QTest::newRow("pipe") << false << TestSupport::OddFile::Fifo;
    QTest::newRow("link to /dev/zero") << false << TestSupport::OddFile::LinkToDevZero;
    // The kind only fills the column in this row; the test ignores it when huge is true.
    QTest::newRow("larger than a page can be") << true << TestSupport::OddFile::Fifo;
}

void tst_HelpViewer::oddPageIsWarnedAbout()
{
    QFETCH(bool, huge);
    QFETCH(TestSupport::OddFile, kind);
    const QString path = m_folder + QStringLiteral("scores.html");
    if (huge) {
        QFile file(path);
        // Append keeps the page's text, so the file still starts as a good page and only its size
        // is wrong, by a single byte.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
        QVERIFY(file.resize(FileReader::kHelpLimit + 1)); // sparse: the test stays fast
    } else {
        QVERIFY(TestSupport::placeOddFile(path, kind));
    }
    HelpViewer viewer(fixtureIndex(), m_folder, m_boxes);
    viewer.showContents();
    QVERIFY(!viewer.openPage(QStringLiteral("scores.html")));
    QCOMPARE(m_boxes.shown.size(), 1);
    QVERIFY(m_boxes.shown[0].text.contains(QStringLiteral("scores.html")));
    // A refused page leaves the viewer on the one it was showing.
    QVERIFY(viewer.currentPage().startsWith(QStringLiteral("contents.html")));
}

void tst_HelpViewer::backReturnsToThePreviousPage()
{
    HelpViewer viewer(fixtureIndex(), m_folder, m_boxes);
    viewer.showContents();
    auto* back = viewer.findChild<QPushButton*>(QStringLiteral("Back"));
    QVERIFY(!back->isEnabled());
    QVERIFY(viewer.openPage(QStringLiteral("scores.html")));
    QVERIFY(back->isEnabled());
    // Back is pressed during a search: one click both leaves the search and goes from scores.html
    // to the contents, not merely back to scores.html.
    viewer.showKeywordSearch();
    back->click();
    QVERIFY(!viewer.isSearching());
    QCOMPARE(viewer.currentPage(), QStringLiteral("contents.html"));
}

namespace {

// The contrast of two colours as the web's accessibility guidelines measure it (1 to 21).
double contrast(QColor a, QColor b)
{
    // Relative luminance from 0 for black to 1 for white. Each channel is made linear first, and
    // the three weights add up to 1.
    const auto luminance = [](QColor c) {
        const auto channel = [](double v) {
            v /= 255.0;
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the colours does not matter. White against black gives 1.05 / 0.05 = 21, and
    // equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

void tst_HelpViewer::linksStayReadableOnADarkDesktop()
{
    // A dark desktop's palette, light text and light links (as a Fusion dark scheme has them), set
    // before the page is read.
    const QPalette desktop = QApplication::palette();
    QPalette dark = desktop;
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Text, QColor(0xE0, 0xE0, 0xE0));
    // On a white page this blue reaches only about 4 to 1, short of the 4.5 asked for below, so
    // the viewer cannot pass by using the desktop's link colour.
    dark.setColor(QPalette::Link, QColor(0x2A, 0x82, 0xDA));
    QApplication::setPalette(dark);
    // A failed QVERIFY returns from the function at once; the guard still gives later tests the
    // old palette.
    const auto restore = qScopeGuard([&] { QApplication::setPalette(desktop); });
    HelpViewer viewer(fixtureIndex(), m_folder, m_boxes);
    viewer.resize(480, 320);
    viewer.showContents();
    viewer.show();
    auto* topic = viewer.findChild<QTextBrowser*>(QStringLiteral("Topic"));

    // The link's place on the page, and the pixels drawn there.
    QTextCursor link = topic->document()->find(QStringLiteral("成績"));
    QVERIFY(!link.isNull());
    // One cursor at each end of the link: their rectangles united cover its text. cursorRect()
    // counts in viewport coordinates, which is why the viewport is what gets grabbed.
    QTextCursor start(link);
    start.setPosition(link.selectionStart());
    QTextCursor end(link);
    end.setPosition(link.selectionEnd());
    const QRect area = topic->cursorRect(start).united(topic->cursorRect(end));
    const QImage drawn = topic->viewport()->grab().toImage();
    // A spot to the right of the short link, on its line, where the page is blank.
    QColor ground = drawn.pixelColor(area.right() + 40, area.center().y());
    // Starts at contrast 1 and takes over any pixel that stands out more, ending with the
    // strongest one. The blended pixels at the edges of the letters lose, and a link that was not
    // drawn would stay at 1 and fail.
    QColor ink = ground;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (contrast(drawn.pixelColor(x, y), ground) > contrast(ink, ground))
                ink = drawn.pixelColor(x, y);
    QCOMPARE(ground, QColor(Qt::white));
    QVERIFY2(contrast(ink, ground) >= 4.5,
             qPrintable(ink.name() + u' ' + QString::number(contrast(ink, ground))));
    // Still a link's colour, not the text's.
    QVERIFY2(ink.blue() > ink.red() + 60, qPrintable(ink.name()));
}

void tst_HelpViewer::closesFromTheKeyboard_data()
{
    QTest::addColumn<bool>("searching");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Escape on a page") << false << false;
    QTest::newRow("Escape in the keyword field") << true << false;
    QTest::newRow("Alt+X, the close button") << true << true;
}

void tst_HelpViewer::closesFromTheKeyboard()
{
    QFETCH(bool, searching);
    QFETCH(bool, byButton);
    // The viewer deletes itself when closed; QPointer then turns null instead of dangling.
    QPointer<HelpViewer> viewer = new HelpViewer(fixtureIndex(), m_folder, m_boxes);
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    if (searching)
        viewer->showKeywordSearch();
    else
        viewer->showContents();
    // Without an active window there is no focus widget to send the keys to.
    QVERIFY(TestSupport::showActive(*viewer));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    // Sent to the focused widget rather than the button, so the shortcut itself has to work.
    if (byButton)
        QTest::keyClick(focus, Qt::Key_X, Qt::AltModifier);
    else
        QTest::keyClick(focus, Qt::Key_Escape);
    // Hidden or already deleted both count as closed, and the check waits because either may come
    // only after more events.
    QTRY_VERIFY(!viewer || !viewer->isVisible());
    // Does nothing when the viewer is already gone, and frees it when it is still there.
    delete viewer.data();
}

QTEST_MAIN(tst_HelpViewer)
#include "tst_HelpViewer.moc"
