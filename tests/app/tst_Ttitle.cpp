/*
 * Checks the title window: the start-up work done in its constructor, its menus and pictures, and
 * what each menu item leads to. Every test gets a fresh fixture whose temporary folder acts as the
 * program folder, so files and state that the window should find are put there before makeTitle()
 * is called. Menu items are looked up by object name and triggered directly. Results are read from
 * the fixture, which records the windows asked for and the message boxes shown, or from the title
 * window itself.
 */
#include "app/ProgramVersion.h"
#include "app/HelpViewer.h"
#include "app/Tabout.h"
#include "app/Ttitle.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

class tst_Ttitle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startUpRunsWhenTheWindowIsMade();
    void menusAreThoseOfTheTitleWindow();
    void menuItemsGoOn_data();
    void menuItemsGoOn();
    void endAsksTheProgramToEnd();
    void picturesAreWholeAndCentred_data();
    void picturesAreWholeAndCentred();
    void versionWindowIsOpenedOnce();
    void helpOpensAtContentsOrSearch_data();
    void helpOpensAtContentsOrSearch();
    void missingHelpFileIsWarnedAbout();
    void dataFolderThatCannotBeWrittenIsToldOnce();

private:
    std::unique_ptr<Ttitle> makeTitle();
    QAction* action(const QString& name) const;

    // Fresh for every test: the temporary folder is the program folder the title window is given.
    std::unique_ptr<ServicesFixture> m_f;
    // Empty until a test calls makeTitle(), so that the test can prepare the folder and the state
    // first.
    std::unique_ptr<Ttitle> m_title;
};

void tst_Ttitle::init()
{
    m_f = std::make_unique<ServicesFixture>();
}

// Destroys the window while the fixture whose services it was given still exists; the next init()
// replaces that fixture.
void tst_Ttitle::cleanup()
{
    m_title.reset();
}

std::unique_ptr<Ttitle> tst_Ttitle::makeTitle()
{
    return std::make_unique<Ttitle>(m_f->services, m_f->dir.path());
}

// Finds a menu item by its object name, such as M1_1(0). The title window must have been made
// already, and an unknown name gives null.
QAction* tst_Ttitle::action(const QString& name) const
{
    return m_title->findChild<QAction*>(name);
}

// Nothing is called on the window after it is made, so every effect checked here comes from the
// constructor.
void tst_Ttitle::startUpRunsWhenTheWindowIsMade()
{
    // A leftover value, to show that the constructor sets it back to 0.
    m_f->state.AfterSignIn = 2;
    m_title = makeTitle();
    QCOMPARE(m_f->state.AppDir, m_f->dir.path() + QStringLiteral("/"));
    QCOMPARE(m_f->settings.path(), m_f->dir.filePath(QStringLiteral("kibarin.ini")));
    QVERIFY(QFile::exists(m_f->dir.filePath(QStringLiteral("kibarin.ini"))));
    QCOMPARE(m_f->state.AfterSignIn, int16_t{0});
    QCOMPARE(m_title->windowTitle(), u"Kibarin  Ver "_qs + ProgramVersion::kText);
    // Making the window does not show it; the tests that need it on screen call show() themselves.
    QVERIFY(!m_title->isVisible());
    const Qt::WindowFlags flags = m_title->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(m_title->minimumSize(), m_title->maximumSize());
}

void tst_Ttitle::menusAreThoseOfTheTitleWindow()
{
    m_title = makeTitle();
    // An empty string stands for a separator, whose own text is empty as well.
    const QList<QPair<QString, QStringList>> expected = {
        {QStringLiteral("練習(&L)"),
         {QStringLiteral("練習開始(&L)"), QString(), QStringLiteral("ユーザー登録(&U)"), QString(),
          QStringLiteral("終了(&E)")}},
        {QStringLiteral("成績(&S)"),
         {QStringLiteral("成績表示(&L)"), QStringLiteral("成績印刷(&P)"), QStringLiteral("クラス成績(&C)")}},
        {QStringLiteral("ｵﾌﾟｼｮﾝ(&O)"), {QStringLiteral("ﾌｧｲﾙｴﾃﾞｨﾄ(&F)"), QStringLiteral("環境設定(&E)")}},
        {QStringLiteral("ﾍﾙﾌﾟ(&H)"),
         {QStringLiteral("目次(&C)"), QStringLiteral("ｷｰﾜｰﾄﾞで検索(&S)...."), QString(),
          QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報(&V)")}},
    };
    const QList<QAction*> menus = m_title->menuBar()->actions();
    QCOMPARE(menus.size(), expected.size());
    for (int m = 0; m < menus.size(); ++m) {
        // Menus are numbered from 1 but their items from 0, and separators take a number too. In
        // the first menu 練習開始 is M1_1(0), the separator after it M1_1(1), and 終了 M1_1(4). Adding
        // or moving an item therefore changes the names that the other tests use.
        const QString name = QStringLiteral("M%1").arg(m + 1);
        QCOMPARE(menus[m]->text(), expected[m].first);
        QCOMPARE(menus[m]->menu()->objectName(), name);
        const QList<QAction*> items = menus[m]->menu()->actions();
        QCOMPARE(items.size(), expected[m].second.size());
        for (int i = 0; i < items.size(); ++i) {
            QCOMPARE(items[i]->objectName(), name + QStringLiteral("_1(%1)").arg(i));
            QCOMPARE(items[i]->isSeparator(), expected[m].second[i].isEmpty());
            QCOMPARE(items[i]->text(), expected[m].second[i]);
            QVERIFY(items[i]->isEnabled());
            QVERIFY(items[i]->shortcut().isEmpty());
        }
    }
}

void tst_Ttitle::menuItemsGoOn_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("afterSignIn");
    QTest::addColumn<QList<WindowId>>("shown");
    QTest::addColumn<bool>("titleHidden");
    // AfterSignIn is 9 before each item, to show which items leave it alone.
    QTest::newRow("練習開始 signs in for practice")
        << QStringLiteral("M1_1(0)") << 1 << QList<WindowId>{WindowId::UserSelection} << true;
    QTest::newRow("ユーザー登録 opens registration")
        << QStringLiteral("M1_1(2)") << 9 << QList<WindowId>{WindowId::Registration} << true;
    // Both this item and 練習開始 open the user selection; only AfterSignIn, 2 here and 1 there, tells
    // the two apart.
    QTest::newRow("成績表示 signs in for the score views")
        << QStringLiteral("M2_1(0)") << 2 << QList<WindowId>{WindowId::UserSelection} << true;
    QTest::newRow("成績印刷 opens the report")
        << QStringLiteral("M2_1(1)") << 9 << QList<WindowId>{WindowId::Report} << true;
    QTest::newRow("クラス成績 opens the class view")
        << QStringLiteral("M2_1(2)") << 9 << QList<WindowId>{WindowId::ClassView} << true;
    QTest::newRow("ﾌｧｲﾙｴﾃﾞｨﾄ opens the word editor")
        << QStringLiteral("M3_1(0)") << 9 << QList<WindowId>{WindowId::WordEditor} << true;
    QTest::newRow("環境設定 opens the options")
        << QStringLiteral("M3_1(1)") << 9 << QList<WindowId>{WindowId::Options} << true;
}

void tst_Ttitle::menuItemsGoOn()
{
    QFETCH(QString, item);
    QFETCH(int, afterSignIn);
    QFETCH(QList<WindowId>, shown);
    QFETCH(bool, titleHidden);
    m_title = makeTitle();
    m_title->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_title.get()));
    // Set after the window is made, because the constructor resets the value to 0. A 9 still there
    // after the trigger means that the item did not touch it.
    m_f->state.AfterSignIn = 9;

    action(item)->trigger();

    // The column holds an int while the state is 16 bits wide, and QCOMPARE wants the same type on
    // both sides.
    QCOMPARE(m_f->state.AfterSignIn, int16_t(afterSignIn));
    QCOMPARE(m_f->navigator.shownWindows, shown);
    QCOMPARE(m_title->isHidden(), titleHidden);
    QVERIFY(m_f->boxes.shown.isEmpty());
}

void tst_Ttitle::endAsksTheProgramToEnd()
{
    m_title = makeTitle();
    // The spy must be connected before the item is triggered, since it records only signals sent
    // afterwards.
    QSignalSpy end(m_title.get(), &Ttitle::endProgramRequested);
    action(QStringLiteral("M1_1(4)"))->trigger();
    QCOMPARE(end.size(), 1);
    QVERIFY(m_f->navigator.shownWindows.isEmpty());
}

// The two columns must not both be true in one row: each branch of the test makes the assets
// folder, and mkdir() fails when the folder exists.
void tst_Ttitle::picturesAreWholeAndCentred_data()
{
    QTest::addColumn<bool>("withPictures");
    QTest::addColumn<bool>("pipes"); // pipes in the pictures' place
    QTest::newRow("pictures in the assets folder") << true << false;
    QTest::newRow("missing pictures leave empty boxes") << false << false;
    QTest::newRow("pipes for pictures leave empty boxes") << false << true;
}

void tst_Ttitle::picturesAreWholeAndCentred()
{
    QFETCH(bool, withPictures);
    QFETCH(bool, pipes);
    // Opening a pipe for reading normally blocks until something writes to it, so a window that
    // simply opened the file would hang the test here.
    if (pipes) {
        QVERIFY(QDir(m_f->dir.path()).mkdir(QStringLiteral("assets")));
        for (const QString& name : {QStringLiteral("logo.png"), QStringLiteral("banner.png")})
            QVERIFY(TestSupport::placeOddFile(m_f->dir.filePath(QStringLiteral("assets/") + name),
                                              TestSupport::OddFile::Fifo));
    }
    if (withPictures) {
        QVERIFY(QDir(m_f->dir.path()).mkdir(QStringLiteral("assets")));
        // The two sizes decide the geometry expected below: 300 by 100 with a pixel of border on
        // each side gives 302 by 102, and 350 by 40 gives 352 by 42.
        QImage logo(300, 100, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QVERIFY(logo.save(m_f->dir.filePath(QStringLiteral("assets/logo.png"))));
        QImage banner(350, 40, QImage::Format_RGB32);
        banner.fill(Qt::blue);
        QVERIFY(banner.save(m_f->dir.filePath(QStringLiteral("assets/banner.png"))));
    }
    m_title = makeTitle();
    auto* picture1 = m_title->findChild<QLabel*>(QStringLiteral("Picture1"));
    auto* picture2 = m_title->findChild<QLabel*>(QStringLiteral("Picture2"));
    // These checks and the geometry below hold for every row: without a picture the box is empty
    // but keeps its place and full size.
    QCOMPARE(picture1->pixmap().isNull(), !withPictures);
    QCOMPARE(picture2->pixmap().isNull(), !withPictures);
    // Each picture plus its one-pixel border, at the vertical place of the layout.
    QCOMPARE(picture1->geometry(), QRect(40, 32, 302, 102));
    QCOMPARE(picture2->geometry(), QRect(18, 144, 352, 42));

    // Every control lies inside the client area under the menu bar.
    const QWidget* client = m_title->centralWidget();
    QCOMPARE(client->size(), Ttitle::kClientSize);
    QCOMPARE(TestSupport::childrenOutside(*client), QStringList());
    QVERIFY(m_title->rect().contains(client->geometry()));
    // The client area starts below the menu bar, so the bar does not cover the top of the
    // pictures.
    QVERIFY(client->y() >= m_title->menuBar()->geometry().bottom());

    if (withPictures) {
        const QImage shot = m_title->grab().toImage();
        // Control positions are relative to the client area, but the shot is of the whole window
        // with its menu bar, so each point is shifted by the client's origin.
        const QPoint clientOrigin = client->mapTo(m_title.get(), QPoint(0, 0));
        // The first pixel inside the logo's border: its box starts at (40, 32).
        QCOMPARE(shot.pixelColor(clientOrigin + QPoint(41, 33)), QColor(Qt::red));
        // The last pixel inside the banner's border: the box covers x 18 to 369 and y 144 to 185,
        // so the picture ends at (368, 184).
        QCOMPARE(shot.pixelColor(clientOrigin + QPoint(368, 184)), QColor(Qt::blue));
        QCOMPARE(shot.pixelColor(clientOrigin + QPoint(5, 5)), QColor(Qt::black));
    }
}

// While the version window is open, the item must give the same window again; once it has been
// closed, the item must make a new one.
void tst_Ttitle::versionWindowIsOpenedOnce()
{
    m_title = makeTitle();
    m_title->show();
    QAction* version = action(QStringLiteral("M4_1(3)"));
    version->trigger();
    QPointer<Tabout> first = m_title->versionWindow();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    version->trigger();
    QCOMPARE(m_title->versionWindow(), first.data());
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The cast gives null for every other kind of window, so only version windows count. Hidden
    // top-level windows are in the list too, so an extra one that was never shown would also be
    // noticed.
    QCOMPARE(
        std::count_if(windows.begin(), windows.end(), [](QWidget* w) { return qobject_cast<Tabout*>(w); }),
        1);
    QVERIFY(m_title->isVisible());

    first->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QVERIFY(!first->isVisible());
    version->trigger();
    // The closed window may still exist here, as its deletion waits for the event loop. The title
    // window must not hand out that dying one, so the new pointer has to differ from it.
    QVERIFY(m_title->versionWindow() != first.data());
    QVERIFY(m_title->versionWindow()->isVisible());
    QTRY_VERIFY(first.isNull());
}

void tst_Ttitle::helpOpensAtContentsOrSearch_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("searching");
    QTest::newRow("目次 opens the contents") << QStringLiteral("M4_1(0)") << false;
    QTest::newRow("ｷｰﾜｰﾄﾞで検索 opens the keyword search") << QStringLiteral("M4_1(1)") << true;
}

// Copies the real help files into the temporary program folder, so KIBARIN_SOURCE_DIR must name
// the source tree. Without it the path becomes /data/help/.
void tst_Ttitle::helpOpensAtContentsOrSearch()
{
    QFETCH(QString, item);
    QFETCH(bool, searching);
    // The help set as the program folder holds it.
    const QString source = qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/data/help/");
    const QString help = m_f->dir.filePath(QStringLiteral("help/"));
    // The folder has to exist first, because QFile::copy() does not create missing folders.
    QVERIFY(QDir().mkpath(help));
    for (const QString& file : QDir(source).entryList(QDir::Files))
        QVERIFY(QFile::copy(source + file, help + file));
    m_title = makeTitle();

    action(item)->trigger();

    HelpViewer* viewer = m_title->helpViewer();
    QVERIFY(viewer);
    QVERIFY(viewer->isVisible());
    QCOMPARE(viewer->isSearching(), searching);
    if (!searching)
        QCOMPARE(viewer->currentPage(), QStringLiteral("contents.html"));
    QVERIFY(m_f->boxes.shown.isEmpty());

    // The other item reuses the open viewer.
    action(searching ? QStringLiteral("M4_1(0)") : QStringLiteral("M4_1(1)"))->trigger();
    // The same viewer switches mode, in both directions over the two rows: from contents to search
    // and from search to contents.
    QCOMPARE(m_title->helpViewer(), viewer);
    QCOMPARE(viewer->isSearching(), !searching);
}

// The fixture's folder has no help set here. Each attempt must warn again, so two triggers give
// two boxes, and no viewer may be left behind.
void tst_Ttitle::missingHelpFileIsWarnedAbout()
{
    m_title = makeTitle();
    action(QStringLiteral("M4_1(0)"))->trigger();
    action(QStringLiteral("M4_1(1)"))->trigger();

    QVERIFY(!m_title->helpViewer());
    QCOMPARE(m_f->boxes.shown.size(), 2);
    for (const MessageBoxRequest& box : std::as_const(m_f->boxes.shown)) {
        QCOMPARE(box.text, QStringLiteral("ヘルプファイル KBR.HLP が見つかりません"));
        QCOMPARE(box.title, QStringLiteral("ﾍﾙﾌﾟ"));
        QCOMPARE(box.icon, BoxIcon::Warning);
        QCOMPARE(box.buttons, BoxButtons::Ok);
    }
}

// Makes two title windows in one fixture: the first with the data folder left as it is, which must
// bring no message, the second with a folder that cannot be created.
void tst_Ttitle::dataFolderThatCannotBeWrittenIsToldOnce()
{
    m_title = makeTitle();
    QVERIFY(m_f->boxes.shown.isEmpty());
    m_title.reset();

    // Under a plain file: no one can make anything there.
    TestSupport::writeFile(m_f->dir.filePath(QStringLiteral("file")), "not a folder");
    // The parent of this path is a plain file, so creating it fails even for root, whom folder
    // permissions would not stop.
    const QString chosen = m_f->dir.filePath(QStringLiteral("file/data"));
    // Set before the window is made, since the constructor is what tries the folder and gives the
    // warning.
    m_f->state.DataDirChosen = chosen;
    m_title = makeTitle();
    QCOMPARE(m_f->boxes.shown.size(), 1);
    const MessageBoxRequest& box = m_f->boxes.shown.first();
    QCOMPARE(box.title, QStringLiteral("Kibarin"));
    QCOMPARE(box.icon, BoxIcon::Warning);
    QVERIFY(box.text.contains(QDir::toNativeSeparators(chosen)));
    // The chosen folder stays in force in spite of the warning, with the closing slash added; it
    // is not swapped for another one.
    QCOMPARE(m_f->state.DataDir, chosen + u'/');
}

QTEST_MAIN(tst_Ttitle)
#include "tst_Ttitle.moc"
