// The windows on a screen of two device pixels per pixel (QT_SCALE_FACTOR=2, set before the
// application starts): the pictures are the double-size ones, pixel for pixel.
#include "app/AppState.h"
#include "app/Tabout.h"
#include "app/Ttitle.h"
#include "look/AssetImages.h"
#include "position/Tmain.h"
#include "practice/KeyboardModel.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTest>

#include <memory>

namespace {

// grab() renders at the screen's ratio, so the picture is twice the window's size each way. Both
// sides of a comparison are brought to RGB32, because images of different formats compare as
// unequal.
QImage pixels(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A part of a window's picture, given in the window's pixels.
QImage part(const QImage& picture, const QRect& area)
{
    // An area of 32 by 32 at (10, 20) is cut out as 64 by 64 at (20, 40).
    return picture.copy(QRect(area.topLeft() * 2, area.size() * 2));
}

// scaled() runs with its fast default, so each pixel becomes a block of two by two: what a window
// would show had it only stretched the small drawing.
QImage plainDoubled(const QImage& image, const QRect& area)
{
    return image.copy(area).scaled(area.size() * 2).convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_HighDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void keyboardShowsTheDoubleSizeTiles();
    void titleShowsTheDoubleSizeLogoAndBanner();

private:
    // Filled by initTestCase, which QTest runs ahead of the tests that read it.
    std::unique_ptr<AssetImages> m_assets;
};

void tst_HighDpi::initTestCase()
{
    m_assets = std::make_unique<AssetImages>(TestSupport::builtAppDir());
    QVERIFY(m_assets->isComplete());
    QCOMPARE(m_assets->missingLargeFiles(), QStringList());
    // The factors of 2 in these tests rest on this ratio; a failure here also keeps the other
    // tests from running.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void tst_HighDpi::keyboardShowsTheDoubleSizeTiles()
{
    ServicesFixture f;
    f.useFolder();
    f.state.AppDir = TestSupport::builtAppDir();
    f.state.CurrentUser = QStringLiteral("taro");
    f.state.FirstKey = 26;
    f.state.LastKey = 37;
    std::unique_ptr<Tmain> window(new Tmain(f.services));
    QVERIFY(TestSupport::showActive(*window));
    QTest::qWait(20);

    const QImage picture = pixels(*window);
    QCOMPARE(picture.size(), window->size() * 2);
    const QImage& sheet = m_assets->image(AssetImages::Asset::TileSheet, 2.0);
    const QImage large = sheet.convertToFormat(QImage::Format_RGB32);
    int lit = 0;
    // Boxes count from 0 and keys from 1, so box 0 is compared with the tile of key 1.
    for (int box = 0; box < 48; ++box) {
        const auto* target = window->findChild<QWidget*>(QStringLiteral("Picture1(%1)").arg(box));
        QVERIFY(target);
        const QImage shown = part(picture, QRect(target->pos(), QSize(32, 32)));
        bool found = false;
        // Normal is tried first, so a blank cap, equal in both sets, ends the search there and is
        // not counted as lit.
        for (auto set : {KeyboardModel::TileSet::Normal, KeyboardModel::TileSet::Lit}) {
            const QRect tile(KeyboardModel::TileOrigin(box + 1, set), QSize(32, 32));
            if (shown == large.copy(QRect(tile.topLeft() * 2, tile.size() * 2))) {
                found = true;
                lit += set == KeyboardModel::TileSet::Lit;
                // Not the plain tile made larger: the double-size drawing is finer.
                QVERIFY(shown != plainDoubled(m_assets->image(AssetImages::Asset::TileSheet), tile));
                break; // the blank cap is the same in both sets
            }
        }
        QVERIFY2(found, qPrintable(QStringLiteral("key box %1").arg(box)));
    }
    QCOMPARE(lit, 1);
}

void tst_HighDpi::titleShowsTheDoubleSizeLogoAndBanner()
{
    ServicesFixture f;
    // The title is given the fixture's folder, so the built assets have to be linked into it
    // before the window is created.
    QVERIFY(QFile::link(TestSupport::builtAppDir() + QStringLiteral("assets"),
                        f.folder() + QStringLiteral("assets")));
    Ttitle title(f.services, f.folder());
    QVERIFY(TestSupport::showActive(title));

    const QImage picture = pixels(title);
    for (auto [name, asset] : {std::pair{"Picture1", AssetImages::Asset::Logo},
                               std::pair{"Picture2", AssetImages::Asset::Banner}}) {
        const auto* label = title.findChild<QLabel*>(QLatin1String(name));
        QVERIFY(label);
        // Inside the one-pixel border.
        const QRect inner(label->mapTo(&title, QPoint(1, 1)), AssetImages::expectedSize(asset));
        const QImage shown = part(picture, inner);
        QCOMPARE(shown, m_assets->image(asset, 2.0).convertToFormat(QImage::Format_RGB32));
        // The match above would also hold if image() merely stretched the small drawing for ratio
        // 2; this rules that out.
        QVERIFY(shown != plainDoubled(m_assets->image(asset), QRect(QPoint(0, 0), inner.size())));
    }
}

int main(int argc, char** argv)
{
    // Qt reads the variable while QApplication is constructed, so setting it later would have no
    // effect.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    tst_HighDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HighDpi.moc"
