// Opens every window of the program in turn. Under ctest it checks that each one opens at a
// fixed size with every control inside its client area; run by ./scripts/screenshots with
// KIBARIN_SCREENSHOTS_DIR set, it also saves a picture of each window there.
//
// To add a window, add one line to shots() below:
//     {"Tpoji", [](Gallery& g) -> QWidget* { return new Tpoji(g.services); }},
#include "app/AppServices.h"
#include "app/AppState.h"
#include "app/HelpIndex.h"
#include "app/HelpViewer.h"
#include "app/JapaneseFont.h"
#include "app/Tabout.h"
#include "app/Tmenu1.h"
#include "app/Ttitle.h"
#include "practice/DateTimeSource.h"
#include "settings/SettingsStore.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

// A program folder of its own (the built one's files linked in, no settings or user file yet)
// and the services every window is given, with doubles for the boxes and the navigation.
struct Gallery
{
    QTemporaryDir dir;
    QString folder; // ends in '/'
    AppState state;
    SettingsStore settings;
    FakeMessageBoxes boxes;
    FakeBusyCursor busy;
    FakeNavigator navigator;
    SystemDateTime clock;
    AppServices services{state, settings, boxes, busy, navigator, clock};
};

struct Shot
{
    QString name;
    std::function<QWidget*(Gallery&)> make;
    // What to take the picture of once the window is shown; the window itself when empty.
    std::function<QWidget*(QWidget*)> subject = {};
};

namespace {

QWidget* openMenu(QWidget* window, const QString& name)
{
    auto* menu = window->findChild<QMenu*>(name);
    menu->popup(static_cast<QMainWindow*>(window)->menuBar()->mapToGlobal(QPoint(0, 0)));
    return menu;
}

QList<Shot> shots()
{
    return {
        {QStringLiteral("Ttitle"), [](Gallery& g) -> QWidget* { return new Ttitle(g.services, g.folder); }},
        {QStringLiteral("Ttitle_M1"), [](Gallery& g) -> QWidget* { return new Ttitle(g.services, g.folder); },
         [](QWidget* w) { return openMenu(w, QStringLiteral("M1")); }},
        {QStringLiteral("Ttitle_M4"), [](Gallery& g) -> QWidget* { return new Ttitle(g.services, g.folder); },
         [](QWidget* w) { return openMenu(w, QStringLiteral("M4")); }},
        {QStringLiteral("Tabout"), [](Gallery& g) -> QWidget* { return new Tabout(g.folder); }},
        {QStringLiteral("Tmenu1"), [](Gallery& g) -> QWidget* { return new Tmenu1(g.services); }},
        {QStringLiteral("HelpViewer"),
         [](Gallery& g) -> QWidget* {
             auto index = HelpIndex::load(g.folder + QStringLiteral("help/KBR.HLP"));
             auto* viewer =
                 new HelpViewer(std::move(index.value()), g.folder + QStringLiteral("help/"), g.boxes);
             viewer->showContents();
             return viewer;
         }},
        {QStringLiteral("HelpViewer_search"),
         [](Gallery& g) -> QWidget* {
             auto index = HelpIndex::load(g.folder + QStringLiteral("help/KBR.HLP"));
             auto* viewer =
                 new HelpViewer(std::move(index.value()), g.folder + QStringLiteral("help/"), g.boxes);
             viewer->showKeywordSearch();
             return viewer;
         }},
    };
}

// The client area under a caption strip with the window's caption, so the captions can be read
// off the pictures; the strip is drawn here, not by a window manager.
QImage framedPicture(QWidget* window, QWidget* subject)
{
    const QImage client = subject->grab().toImage();
    if (subject != window)
        return client;
    constexpr int kCaption = 22;
    QImage picture(client.width() + 6, client.height() + kCaption + 3, QImage::Format_RGB32);
    picture.fill(QColor(0xC0, 0xC0, 0xC0));
    QPainter painter(&picture);
    painter.fillRect(3, 3, client.width(), kCaption - 3, QColor(0x00, 0x00, 0x80));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(8, 3, client.width() - 8, kCaption - 3), Qt::AlignVCenter | Qt::AlignLeft,
                     window->windowTitle());
    painter.drawImage(3, kCaption, client);
    return picture;
}

} // namespace

class tst_Screenshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void window_data();
    void window();

private:
    QString m_appDir;
    QString m_outDir;
};

void tst_Screenshots::initTestCase()
{
    JapaneseFont::install();
    m_appDir = qEnvironmentVariable("KIBARIN_APP_DIR");
    m_outDir = qEnvironmentVariable("KIBARIN_SCREENSHOTS_DIR");
    QVERIFY2(QDir(m_appDir).exists(), "KIBARIN_APP_DIR names the built program folder");
    if (!m_outDir.isEmpty())
        QVERIFY(QDir().mkpath(m_outDir));
}

void tst_Screenshots::window_data()
{
    QTest::addColumn<int>("shot");
    const QList<Shot> all = shots();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

void tst_Screenshots::window()
{
    QFETCH(int, shot);
    const Shot entry = shots().at(shot);
    Gallery gallery;
    gallery.folder = gallery.dir.path() + QStringLiteral("/");
    const QDir app(m_appDir);
    for (const QFileInfo& file : app.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        const QString name = file.fileName();
        if (name == QLatin1String("kibarin.ini") || name == QLatin1String("kbr.dat"))
            continue;
        QVERIFY(QFile::link(file.absoluteFilePath(), gallery.folder + name));
    }

    std::unique_ptr<QWidget> window(entry.make(gallery));
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QWidget* subject = entry.subject ? entry.subject(window.get()) : window.get();
    QVERIFY(QTest::qWaitForWindowExposed(subject));
    QTest::qWait(50);

    // Every control lies inside the client area of its window.
    for (const QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child->isHidden() || child->x() < 0 || child->y() < 0)
            continue;
        QVERIFY2(window->rect().contains(child->geometry()),
                 qPrintable(entry.name + QLatin1Char(' ') + child->objectName()));
    }
    // Windows that name their place keep a fixed size; the help viewer alone can be resized.
    if (!qobject_cast<HelpViewer*>(window.get()))
        QCOMPARE(window->minimumSize(), window->maximumSize());

    if (!m_outDir.isEmpty())
        QVERIFY(framedPicture(window.get(), subject)
                    .save(m_outDir + QLatin1Char('/') + entry.name + QStringLiteral(".png")));
    if (subject != window.get())
        subject->hide();
}

QTEST_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
