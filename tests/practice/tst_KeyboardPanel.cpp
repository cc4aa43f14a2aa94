/*
 * Checks the pixels and positions of the boxes KeyboardPanel puts into a window. Most tests use
 * PatternedAssets, whose pictures encode their own coordinates; they order a copy, grab the box as
 * an image with shown and compare it with expectedBox, which builds the same result by hand. The
 * last test connects a real KeyboardDisplay to the panel and uses the pictures from the source
 * folder. Key boxes are numbered 0 to 47 and finger boxes 0 to 9, and boxes measure 33 pixels
 * across for 32-pixel pictures, so a black edge remains.
 */
#include "look/AssetImages.h"
#include "practice/KeyboardPanel.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

// Pictures whose every pixel tells where it came from, so a copy shows which rectangle it took.
QImage patterned(QSize size, int seed)
{
    // Red and green hold x and y modulo 256. Blue adds the seed and the number of whole 256-pixel
    // steps, without which x = 0 and x = 512 would look alike. With seed 0, pixel (512, 96)
    // becomes red 0, green 96, blue 2 * 8 = 16.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (seed * 40 + x / 256 * 8 + y / 256) % 256));
    }
    return image;
}

// A program folder whose assets are patterned pictures of the right sizes.
class PatternedAssets
{
public:
    // The order matters: the folder and the picture files must exist before AssetImages is built
    // on them.
    PatternedAssets()
    {
        QDir(m_folder.path()).mkdir(QStringLiteral("assets"));
        // The index serves both as the asset and as the pattern's seed, so pictures of different
        // assets differ in blue.
        for (int i = 0; i < AssetImages::kAssetCount; ++i) {
            const auto asset = static_cast<AssetImages::Asset>(i);
            patterned(AssetImages::expectedSize(asset), i)
                .save(m_folder.filePath(QStringLiteral("assets/") + AssetImages::fileName(asset)));
        }
        // AssetImages is given the folder with its closing slash.
        m_images.emplace(m_folder.path() + QLatin1Char('/'));
    }

    // The reference is valid only while this object lives, so a test keeps its PatternedAssets for
    // as long as it uses the pictures.
    const AssetImages& images() const { return *m_images; }

private:
    // Deletes the folder and its files when destroyed. Being declared first, it is destroyed after
    // m_images.
    QTemporaryDir m_folder;
    // Optional so that it can be built late, in the constructor's body, once the files are
    // written.
    std::optional<AssetImages> m_images;
};

// grab paints the widget into a pixmap even if its window was never shown. The conversion gives
// both sides of a comparison the same image format.
QImage shown(QWidget* box)
{
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// What a box of the given size shows after pictures were copied to its top-left corner: the
// copied pixels, and black where nothing was copied.
QImage expectedBox(QSize boxSize, const QList<QImage>& layers)
{
    QImage expected(boxSize, QImage::Format_RGB32);
    expected.fill(Qt::black);
    // Later layers overwrite earlier ones, and whatever reaches beyond the box is cut off. A 32 by
    // 32 tile in a 33 by 33 box leaves the last column and row black.
    for (const QImage& layer : layers) {
        for (int y = 0; y < std::min(layer.height(), boxSize.height()); ++y) {
            for (int x = 0; x < std::min(layer.width(), boxSize.width()); ++x)
                expected.setPixel(x, y, layer.pixel(x, y));
        }
    }
    return expected;
}

// Boxes in each keyboard row from top to bottom, 48 in all; the last row counts the blank key.
const QList<int> kRowLengths{13, 12, 12, 11};

} // namespace

class tst_KeyboardPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesLieWhereTheWindowNeedsThem_data();
    void boxesLieWhereTheWindowNeedsThem();
    void keyBoxShowsExactlyTheCopiedPixels_data();
    void keyBoxShowsExactlyTheCopiedPixels();
    void fingerShowsItsStoredPictureBeneathALitCopy();
    void outOfRangeBoxesAreIgnored();
    void missingPicturesLeaveBlackBoxes();
    void displayLightsTheTargetFromTheShippedPictures_data();
    void displayLightsTheTargetFromTheShippedPictures();
};

void tst_KeyboardPanel::boxesLieWhereTheWindowNeedsThem_data()
{
    QTest::addColumn<QPoint>("keys");
    QTest::addColumn<QPoint>("fingers");
    QTest::addColumn<QRect>("lastKeyBox");
    QTest::addColumn<QRect>("leftRingFinger");
    QTest::addColumn<QRect>("rightThumb");
    QTest::addColumn<QRect>("rightLittleFinger");
    // Worked out from the two origins: the last key box is row 3, column 10, so x = 32 + 16 * 3 +
    // 32 * 10 = 400 and y = 72 + 32 * 3 = 168. The right thumb is finger 5, so x = 72 + 32 * 5 +
    // 16 = 248.
    QTest::newRow("position practice window")
        << QPoint(32, 72) << QPoint(72, 208) << QRect(400, 168, 33, 33) << QRect(104, 208, 33, 65)
        << QRect(248, 240, 33, 33) << QRect(376, 240, 33, 33);
    QTest::newRow("word practice window")
        << QPoint(16, 120) << QPoint(64, 264) << QRect(384, 216, 33, 33) << QRect(96, 264, 33, 65)
        << QRect(240, 296, 33, 33) << QRect(368, 296, 33, 33);
}

void tst_KeyboardPanel::boxesLieWhereTheWindowNeedsThem()
{
    QFETCH(QPoint, keys);
    QFETCH(QPoint, fingers);
    QFETCH(QRect, lastKeyBox);
    QFETCH(QRect, leftRingFinger);
    QFETCH(QRect, rightThumb);
    QFETCH(QRect, rightLittleFinger);
    PatternedAssets assets;
    QWidget window;
    KeyboardPanel panel(window, keys, fingers, assets.images());

    // Looks among the window's direct children only, and prints the missing name, because a failed
    // QVERIFY on the pointer would not say which box it was.
    const auto named = [&window](const QString& name) {
        QWidget* box = window.findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        if (!box)
            qWarning("no box %s", qPrintable(name));
        return box;
    };
    int box = 0;
    for (int row = 0; row < kRowLengths.size(); ++row) {
        for (int column = 0; column < kRowLengths[row]; ++column, ++box) {
            QWidget* widget = named(QStringLiteral("Picture1(%1)").arg(box));
            QVERIFY(widget);
            QCOMPARE(widget, panel.keyBox(box));
            // Each row is shifted 16 pixels to the right of the one above. Boxes are 33 wide but
            // placed 32 apart, so neighbours overlap by one pixel.
            QCOMPARE(widget->geometry(),
                     QRect(keys.x() + 16 * row + 32 * column, keys.y() + 32 * row, 33, 33));
        }
    }
    // The counter ran through all rows, so this ties the row lengths to the panel's own number of
    // boxes.
    QCOMPARE(box, KeyboardPanel::kKeyBoxes);
    QCOMPARE(named(QStringLiteral("Picture1(47)"))->geometry(), lastKeyBox);

    for (int finger = 0; finger < KeyboardPanel::kFingerBoxes; ++finger) {
        QWidget* widget = named(QStringLiteral("Yubi(%1)").arg(finger));
        QVERIFY(widget);
        QCOMPARE(widget, panel.fingerBox(finger));
        // The little fingers (0 and 9) and the thumbs (4 and 5) have short boxes.
        const bool tall = finger != 0 && finger != 4 && finger != 5 && finger != 9;
        // Fingers from 5 on are moved 16 pixels further right, which leaves a gap between the
        // hands.
        const int left = fingers.x() + 32 * finger + (finger >= 5 ? 16 : 0);
        QCOMPARE(widget->geometry(),
                 tall ? QRect(left, fingers.y(), 33, 65) : QRect(left, fingers.y() + 32, 33, 33));
        // Tall and short boxes end on the same line. QRect::bottom() is top + height - 1, so both
        // y + 65 - 1 and y + 32 + 33 - 1 give y + 64.
        QCOMPARE(widget->geometry().bottom(), fingers.y() + 64);
    }
    QCOMPARE(named(QStringLiteral("Yubi(1)"))->geometry(), leftRingFinger);
    QCOMPARE(named(QStringLiteral("Yubi(5)"))->geometry(), rightThumb);
    QCOMPARE(named(QStringLiteral("Yubi(9)"))->geometry(), rightLittleFinger);
}

void tst_KeyboardPanel::keyBoxShowsExactlyTheCopiedPixels_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QRect>("sourceRect");
    QTest::newRow("key 17 lit, from (512, 96)") << 16 << QRect(512, 96, 32, 32);
    QTest::newRow("key 18 normal, from (0, 32)") << 17 << QRect(0, 32, 32, 32);
    // Box 47 shows the tile of the blank cap, the last normal tile used.
    QTest::newRow("blank key 48, from (416, 64)") << 47 << QRect(416, 64, 32, 32);
    QTest::newRow("a copy past the sheet's right edge keeps only what the sheet has")
        << 0 << QRect(624, 0, 32, 32);
}

void tst_KeyboardPanel::keyBoxShowsExactlyTheCopiedPixels()
{
    QFETCH(int, box);
    QFETCH(QRect, sourceRect);
    PatternedAssets assets;
    QWidget window;
    KeyboardPanel panel(window, KeyboardPanel::kPositionKeys, KeyboardPanel::kPositionFingers,
                        assets.images());
    const QImage sheet = assets.images().image(AssetImages::Asset::TileSheet);

    panel.copyToKeyBox(box, ImageSource::TileSheet, sourceRect);
    // The rectangle is cut to the sheet first, because QImage::copy would otherwise pad the part
    // outside it with pixels the sheet does not have.
    const QImage expected = expectedBox(QSize(33, 33), {sheet.copy(sourceRect.intersected(sheet.rect()))});
    QCOMPARE(shown(panel.keyBox(box)), expected);
    // Painting again shows the same: the box paints from what it keeps.
    panel.keyBox(box)->repaint();
    QCOMPARE(shown(panel.keyBox(box)), expected);
    // A second copy replaces the first wholly.
    panel.copyToKeyBox(box, ImageSource::TileSheet, QRect(32, 0, 32, 32));
    QCOMPARE(shown(panel.keyBox(box)), expectedBox(QSize(33, 33), {sheet.copy(32, 0, 32, 32)}));
    // The neighbours were not touched.
    const int neighbour = box == 0 ? 1 : box - 1;
    QCOMPARE(shown(panel.keyBox(neighbour)), expectedBox(QSize(33, 33), {}));
}

void tst_KeyboardPanel::fingerShowsItsStoredPictureBeneathALitCopy()
{
    PatternedAssets assets;
    QWidget window;
    KeyboardPanel panel(window, KeyboardPanel::kPositionKeys, KeyboardPanel::kPositionFingers,
                        assets.images());
    const QImage tall = assets.images().image(AssetImages::Asset::TallFinger);
    const QImage tallLit = assets.images().image(AssetImages::Asset::TallFingerLit);
    const QImage shortLit = assets.images().image(AssetImages::Asset::ShortFingerLit);
    QWidget* leftIndex = panel.fingerBox(3);
    const QSize tallBox(33, 65);

    // Before anything is stored or copied the box is black.
    QCOMPARE(shown(leftIndex), expectedBox(tallBox, {}));
    panel.setStoredFinger(3, ImageSource::TallFinger);
    QCOMPARE(shown(leftIndex), expectedBox(tallBox, {tall}));

    panel.copyToFingerBox(3, ImageSource::TallFingerLit, QRect(0, 0, 32, 64));
    // The lit picture is laid over the stored one and, at the full 64 rows, hides it completely.
    QCOMPARE(shown(leftIndex), expectedBox(tallBox, {tall, tallLit}));

    // A copy of 32 rows covers the top half only; the stored picture still shows below it.
    panel.setStoredFinger(3, ImageSource::TallFinger);
    panel.copyToFingerBox(3, ImageSource::ShortFingerLit, QRect(0, 0, 32, 32));
    QCOMPARE(shown(leftIndex), expectedBox(tallBox, {tall, shortLit}));

    // Storing the picture again takes the lit copy away.
    panel.setStoredFinger(3, ImageSource::TallFinger);
    QCOMPARE(shown(leftIndex), expectedBox(tallBox, {tall}));

    panel.setStoredFinger(4, ImageSource::Thumb);
    QCOMPARE(shown(panel.fingerBox(4)),
             expectedBox(QSize(33, 33), {assets.images().image(AssetImages::Asset::Thumb)}));
    // Finger 2 was never addressed, so it must still be black.
    QCOMPARE(shown(panel.fingerBox(2)), expectedBox(tallBox, {}));
}

void tst_KeyboardPanel::outOfRangeBoxesAreIgnored()
{
    PatternedAssets assets;
    QWidget window;
    KeyboardPanel panel(window, KeyboardPanel::kPositionKeys, KeyboardPanel::kPositionFingers,
                        assets.images());
    panel.copyToKeyBox(-1, ImageSource::TileSheet, QRect(0, 0, 32, 32));
    panel.copyToKeyBox(48, ImageSource::TileSheet, QRect(0, 0, 32, 32));
    panel.copyToFingerBox(10, ImageSource::ShortFingerLit, QRect(0, 0, 32, 32));
    panel.setStoredFinger(-1, ImageSource::Thumb);
    // The accessors answer an index out of range with null, so a caller has to check before using
    // the box.
    QCOMPARE(panel.keyBox(48), nullptr);
    QCOMPARE(panel.fingerBox(-1), nullptr);
    // All key boxes are inspected, so a bad index that landed in some other box would show.
    for (int box = 0; box < KeyboardPanel::kKeyBoxes; ++box)
        QCOMPARE(shown(panel.keyBox(box)), expectedBox(QSize(33, 33), {}));
}

// With an empty folder there are no pictures to load. The panel still accepts the same calls and
// has nothing to paint, so the boxes stay black.
void tst_KeyboardPanel::missingPicturesLeaveBlackBoxes()
{
    QTemporaryDir empty;
    const AssetImages none(empty.path() + QLatin1Char('/'));
    QWidget window;
    KeyboardPanel panel(window, KeyboardPanel::kWordKeys, KeyboardPanel::kWordFingers, none);
    panel.copyToKeyBox(5, ImageSource::TileSheet, QRect(160, 96, 32, 32));
    panel.setStoredFinger(1, ImageSource::TallFinger);
    panel.copyToFingerBox(1, ImageSource::TallFingerLit, QRect(0, 0, 32, 64));
    QCOMPARE(shown(panel.keyBox(5)), expectedBox(QSize(33, 33), {}));
    QCOMPARE(shown(panel.fingerBox(1)), expectedBox(QSize(33, 65), {}));
}

void tst_KeyboardPanel::displayLightsTheTargetFromTheShippedPictures_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("character");
    QTest::addColumn<QPoint>("litTile");
    QTest::addColumn<int>("finger");
    // Held as an int in the table and cast back to AssetImages::Asset in the test.
    QTest::addColumn<int>("litPicture");
    QTest::newRow("yen key: right little finger, 32 rows")
        << 13 << QStringLiteral("\\") << QPoint(384, 96) << 9 << int(AssetImages::Asset::ShortFingerLit);
    QTest::newRow("R: left index finger, 64 rows")
        << 17 << QStringLiteral("R") << QPoint(512, 96) << 3 << int(AssetImages::Asset::TallFingerLit);
    QTest::newRow("T starts the second tile row")
        << 18 << QStringLiteral("T") << QPoint(0, 128) << 3 << int(AssetImages::Asset::TallFingerLit);
}

void tst_KeyboardPanel::displayLightsTheTargetFromTheShippedPictures()
{
    QFETCH(int, key);
    QFETCH(QString, character);
    QFETCH(QPoint, litTile);
    QFETCH(int, finger);
    QFETCH(int, litPicture);
    // The source folder comes from the environment, so KIBARIN_SOURCE_DIR has to be set for this
    // test; isComplete() is checked before any picture is compared.
    const AssetImages assets(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QLatin1Char('/'));
    QVERIFY(assets.isComplete());
    const QImage sheet = assets.image(AssetImages::Asset::TileSheet);
    QWidget window;
    KeyboardPanel panel(window, KeyboardPanel::kPositionKeys, KeyboardPanel::kPositionFingers, assets);
    int16_t fingerNo = 0;
    // The panel itself is the display's surface here, so the path from key and character to
    // painted pixels is tested as a whole.
    KeyboardDisplay display(panel, fingerNo);

    display.ResetKeyboard();
    for (int box = 0; box < KeyboardPanel::kKeyBoxes; ++box) {
        // Box 20 gives 20 % 17 = 3 and 20 / 17 = 1, so its normal tile is at (96, 32).
        const QRect normalTile((box % 17) * 32, (box / 17) * 32, 32, 32);
        QCOMPARE(shown(panel.keyBox(box)), expectedBox(QSize(33, 33), {sheet.copy(normalTile)}));
    }
    const QImage thumb = assets.image(AssetImages::Asset::Thumb);
    QCOMPARE(shown(panel.fingerBox(4)), expectedBox(QSize(33, 33), {thumb}));
    QCOMPARE(shown(panel.fingerBox(5)), expectedBox(QSize(33, 33), {thumb}));

    display.RepaintKeyboard(key, character.at(0));
    QCOMPARE(shown(panel.keyBox(key - 1)),
             expectedBox(QSize(33, 33), {sheet.copy(QRect(litTile, QSize(32, 32)))}));
    // The normal tile lies 96 pixels above the lit one. If the two pictures were identical, the
    // comparison before this one would pass without proving that the key is lit.
    QVERIFY(shown(panel.keyBox(key - 1)) !=
            expectedBox(QSize(33, 33), {sheet.copy(QRect(litTile - QPoint(0, 96), QSize(32, 32)))}));
    QCOMPARE(int(fingerNo), finger);
    const QImage lit = assets.image(static_cast<AssetImages::Asset>(litPicture));
    // The lit picture has the same size as the stored one, so none of the stored picture shows
    // through.
    QCOMPARE(shown(panel.fingerBox(finger)), expectedBox(panel.fingerBox(finger)->size(), {lit}));
    // Every other finger still shows its stored normal picture.
    const QImage tall = assets.image(AssetImages::Asset::TallFinger);
    const QImage little = assets.image(AssetImages::Asset::ShortFinger);
    // Fingers 3 and 9 are the ones lit by the data rows and the thumbs were compared after the
    // reset, so these four are left out. Finger 0 is short and the other five are tall.
    for (int other : {0, 1, 2, 6, 7, 8}) {
        if (other != finger)
            QCOMPARE(shown(panel.fingerBox(other)),
                     expectedBox(panel.fingerBox(other)->size(), {other == 0 ? little : tall}));
    }
}

// Grabbing widgets needs a full QApplication, unlike the tests that only compare values.
QTEST_MAIN(tst_KeyboardPanel)
#include "tst_KeyboardPanel.moc"
