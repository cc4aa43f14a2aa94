/*
 * Checks the shipped pictures pixel by pixel: the key tile sheets, the fingers, the thumb, the
 * icon and the double-size copies. One set is loaded before the first test and then only read, so
 * those tests do not depend on each other. A tile is addressed by its number, from which the
 * helpers work out its place on the sheet, and alpha is mostly forced to opaque before colours are
 * compared. The last two tests fill a temporary folder with spoiled files and load a set of their
 * own from it.
 */
#include "look/AssetImages.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

using Asset = AssetImages::Asset;

const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kYellow = qRgb(255, 255, 0);
// The character at index i belongs to tile i + 1: 'W' at index 14 is tile 15, 'M' at index 43 is
// tile 44. The 47 characters end at tile 47; tile 48, the blank key, has none.
const QString kKeys = QStringLiteral("1234567890-^\\QWERTYUIOP@[ASDFGHJKL;:]ZXCVBNM,./");

QString sourceFolder()
{
    // The path ends in a slash because callers append "assets/" to it directly. With the variable
    // unset it is just "/".
    return qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QLatin1Char('/');
}

QPoint tileOrigin(int tile, bool lit)
{
    // Tiles count from 1 and lie 17 to a row, three rows to a set, with the lit set 3 x 32 = 96
    // pixels lower. Tile 18 begins the second row at (0, 32), its lit twin is at (0, 128), and
    // tile 51 ends the normal set at (512, 64).
    return {((tile - 1) % 17) * 32, ((tile - 1) / 17) * 32 + (lit ? 96 : 0)};
}

// The cap's outline lies near the tile's edges, the legend in its middle.
bool inFrame(int x, int y)
{
    // The frame is a band four pixels wide along each edge, which leaves a middle of 24 x 24
    // pixels from (4, 4) to (27, 27).
    return x < 4 || x > 27 || y < 4 || y > 27;
}

// Gathers the distinct colours of one tile, from the frame or from the middle. Callers compare the
// whole set, so an unexpected colour fails a test just as a missing one does.
QSet<QRgb> colours(const QImage& image, QPoint origin, bool frame)
{
    QSet<QRgb> found;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            if (inFrame(x, y) == frame)
                found.insert(image.pixel(origin + QPoint(x, y)) | 0xFF000000);
        }
    }
    return found;
}

QImage tile(const QImage& sheet, int tile, bool lit)
{
    return sheet.copy(QRect(tileOrigin(tile, lit), QSize(32, 32)));
}

int count(const QImage& image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) | 0xFF000000) == colour;
    }
    return n;
}

} // namespace

class tst_Assets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other tests, and if it fails Qt Test runs none of them, so they may
    // dereference m_assets without a check.
    void initTestCase();
    void everyPictureHasItsSize();
    void tilesSitOnTheirGrid();
    void outlinesMarkTheHomeKeys_data();
    void outlinesMarkTheHomeKeys();
    void litSetIsTheNormalSetWithYellowLegends();
    void blankTilesHaveNoLegend();
    void litFingersDifferOnlyByTheirTip_data();
    void litFingersDifferOnlyByTheirTip();
    void iconHasATransparentGround();
    void kanaSheetHasTheSameCapsWithKanaLegends();
    void largeCopiesHaveDoubleSize();
    void largeTileSheetKeepsTheOutlines();
    void wAndMAreToldApart();
    void thumbIsWhiteOnBlack();
    void missingOrWrongPicturesAreReported_data();
    void missingOrWrongPicturesAreReported();
    void oddPicturesAreReported_data();
    void oddPicturesAreReported();

private:
    std::optional<AssetImages> m_assets;
};

void tst_Assets::initTestCase()
{
    m_assets.emplace(sourceFolder());
    QVERIFY2(m_assets->isComplete(), qPrintable(m_assets->missingFiles().join(u' ')));
}

void tst_Assets::everyPictureHasItsSize()
{
    // The kana sheet is not in this list; kanaSheetHasTheSameCapsWithKanaLegends() holds its size
    // against the latin sheet's.
    const QList<std::pair<Asset, QSize>> sizes{
        {Asset::TileSheet, {640, 400}}, {Asset::ShortFinger, {32, 32}},   {Asset::ShortFingerLit, {32, 32}},
        {Asset::TallFinger, {32, 64}},  {Asset::TallFingerLit, {32, 64}}, {Asset::Thumb, {32, 32}},
        {Asset::Logo, {300, 100}},      {Asset::Banner, {350, 40}},       {Asset::Icon, {32, 32}},
    };
    for (const auto& [asset, size] : sizes)
        QCOMPARE(m_assets->image(asset).size(), size);
    QCOMPARE(m_assets->image(Asset::TallFingerLit).size(), QSize(32, 64));
    QVERIFY(!m_assets->windowIcon().isNull());
}

void tst_Assets::tilesSitOnTheirGrid()
{
    const QImage& sheet = m_assets->image(Asset::TileSheet);
    for (bool lit : {false, true}) {
        for (int n = 1; n <= 51; ++n) {
            // Each tile's border is black, so neighbouring key boxes meet on black.
            const QPoint origin = tileOrigin(n, lit);
            // One pass of i walks all four edges. Alpha is not forced here, so the pixels have to
            // be opaque as well as black.
            for (int i = 0; i < 32; ++i) {
                QCOMPARE(sheet.pixel(origin + QPoint(i, 0)), kBlack);
                QCOMPARE(sheet.pixel(origin + QPoint(i, 31)), kBlack);
                QCOMPARE(sheet.pixel(origin + QPoint(0, i)), kBlack);
                QCOMPARE(sheet.pixel(origin + QPoint(31, i)), kBlack);
            }
        }
    }
    // Tiles 49 to 51 are wholly black, and the picture outside the tiles is white.
    for (int n = 49; n <= 51; ++n) {
        // Only the normal copies are looked at; blankTilesHaveNoLegend() requires the lit ones to
        // be identical to them.
        QCOMPARE(colours(sheet, tileOrigin(n, false), true), QSet<QRgb>{kBlack});
        QCOMPARE(colours(sheet, tileOrigin(n, false), false), QSet<QRgb>{kBlack});
    }
    for (int y = 0; y < 400; ++y) {
        // The two sets cover 17 x 32 = 544 columns and 6 x 32 = 192 rows: beside them the check
        // begins at column 544, below them at column 0.
        for (int x = y < 192 ? 544 : 0; x < 640; ++x)
            QCOMPARE(sheet.pixel(x, y), kWhite);
    }
}

void tst_Assets::kanaSheetHasTheSameCapsWithKanaLegends()
{
    const QImage& latin = m_assets->image(Asset::TileSheet);
    const QImage& kana = m_assets->image(Asset::KanaTileSheet);
    QCOMPARE(kana.size(), latin.size());
    QSet<QByteArray> legends;
    for (int n = 1; n <= 48; ++n) {
        for (bool lit : {false, true}) {
            const QImage a = tile(latin, n, lit);
            const QImage b = tile(kana, n, lit);
            // The caps and their outlines (the home keys marked) are those of the latin sheet.
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    if (inFrame(x, y))
                        QCOMPARE(b.pixel(x, y) | 0xFF000000, a.pixel(x, y) | 0xFF000000);
                }
            }
            // Every key has a legend, the ろ key too, and it is lit like the others.
            QVERIFY2(count(b.copy(8, 6, 16, 16), lit ? kBlack : kWhite) >= 4,
                     qPrintable(QStringLiteral("kana tile %1 has no legend").arg(n)));
            // Of the 256 pixels cut out, at least 100 are yellow on a lit tile and fewer on a
            // normal one. Comparing the result with lit checks both directions at once.
            QCOMPARE(count(b.copy(8, 6, 16, 16), kYellow) >= 100, lit);
        }
        // The frame is cut off because many caps share it. Rows of 24 pixels are a multiple of
        // four bytes at 8, 24 or 32 bits a pixel, so at these depths no padding bytes enter the
        // comparison.
        const QImage middle = tile(kana, n, false).copy(4, 4, 24, 24);
        legends.insert(QByteArray(reinterpret_cast<const char*>(middle.constBits()), middle.sizeInBytes()));
        // A kana, not the latin legend.
        QVERIFY(middle != tile(latin, n, false).copy(4, 4, 24, 24));
    }
    // A set drops duplicates, so 48 entries mean that no two kana tiles show the same legend.
    QCOMPARE(legends.size(), 48);
    for (int y = 0; y < 400; ++y) {
        for (int x = y < 192 ? 544 : 0; x < 640; ++x)
            QCOMPARE(kana.pixel(x, y) | 0xFF000000, kWhite);
    }
}

void tst_Assets::outlinesMarkTheHomeKeys_data()
{
    QTest::addColumn<int>("tileNumber");
    QTest::addColumn<QRgb>("outline");
    for (int n = 1; n <= 47; ++n) {
        const QChar key = kKeys.at(n - 1);
        QRgb outline = kWhite;
        if (QStringLiteral("ASDKL;").contains(key))
            outline = kGreen;
        else if (key == u'F' || key == u'J')
            outline = kYellow;
        QTest::addRow("tile %d %s", n, qPrintable(QString(key))) << n << outline;
    }
    QTest::newRow("tile 48, the blank key") << 48 << kWhite;
}

void tst_Assets::outlinesMarkTheHomeKeys()
{
    QFETCH(int, tileNumber);
    QFETCH(QRgb, outline);
    const QImage& sheet = m_assets->image(Asset::TileSheet);
    // Exactly two colours may occur in the frame, black and the outline's, and lighting a key must
    // not change that.
    for (bool lit : {false, true})
        QCOMPARE(colours(sheet, tileOrigin(tileNumber, lit), true), (QSet<QRgb>{kBlack, outline}));
}

void tst_Assets::litSetIsTheNormalSetWithYellowLegends()
{
    const QImage& sheet = m_assets->image(Asset::TileSheet);
    QSet<QByteArray> legends;
    for (int n = 1; n <= 47; ++n) {
        const QImage normal = tile(sheet, n, false);
        const QImage lit = tile(sheet, n, true);
        // Counts the pixels that are white on the normal tile and black on the lit one. The face's
        // outline stays white, so only legend strokes add to it.
        int legendPixels = 0;
        for (int y = 0; y < 32; ++y) {
            for (int x = 0; x < 32; ++x) {
                const QRgb a = normal.pixel(x, y) | 0xFF000000;
                const QRgb b = lit.pixel(x, y) | 0xFF000000;
                if (inFrame(x, y)) {
                    QCOMPARE(b, a);
                    continue;
                }
                // Inside the cap's face: white legend strokes on black become black on yellow;
                // the face's own outline stays as it is.
                const QString where = QStringLiteral("tile %1 at (%2, %3)").arg(n).arg(x).arg(y);
                if (a == kWhite) {
                    QVERIFY2(b == kBlack || b == kWhite, qPrintable(where));
                    legendPixels += b == kBlack;
                } else {
                    QVERIFY2(b == a || b == kYellow, qPrintable(where));
                }
            }
        }
        QVERIFY2(legendPixels >= 4, qPrintable(QStringLiteral("tile %1 has no legend").arg(n)));
        // The yellow count must lie from 100 to 511 out of 1024. It takes in the whole tile, so on
        // F and J the yellow outline is part of it.
        QVERIFY2(count(lit, kYellow) >= 100,
                 qPrintable(QStringLiteral("tile %1 has no yellow square").arg(n)));
        QVERIFY2(count(lit, kYellow) < 32 * 32 / 2,
                 qPrintable(QStringLiteral("tile %1's square is not small").arg(n)));
        // No two keys carry the same legend.
        const QImage middle = normal.copy(4, 4, 24, 24);
        const QByteArray legend(reinterpret_cast<const char*>(middle.constBits()), middle.sizeInBytes());
        QVERIFY2(!legends.contains(legend), qPrintable(QStringLiteral("tile %1 repeats a legend").arg(n)));
        legends.insert(legend);
    }
}

void tst_Assets::blankTilesHaveNoLegend()
{
    const QImage& sheet = m_assets->image(Asset::TileSheet);
    // Lighting a tile without a legend changes nothing: both sets must show the same picture for
    // it.
    for (int n = 48; n <= 51; ++n)
        QCOMPARE(tile(sheet, n, true), tile(sheet, n, false));
    // The blank key is a cap whose face is empty: a row through its middle crosses only the
    // cap's outlines.
    const QImage blank = tile(sheet, 48, false);
    QCOMPARE(count(blank, kYellow), 0);
    QVERIFY(count(blank, kWhite) > 40);
    const QImage face = blank.copy(8, 8, 16, 14);
    QCOMPARE(count(face, kWhite), 0);
}

void tst_Assets::litFingersDifferOnlyByTheirTip_data()
{
    QTest::addColumn<int>("normal");
    QTest::addColumn<int>("lit");
    QTest::newRow("short finger") << int(Asset::ShortFinger) << int(Asset::ShortFingerLit);
    QTest::newRow("tall finger") << int(Asset::TallFinger) << int(Asset::TallFingerLit);
}

void tst_Assets::litFingersDifferOnlyByTheirTip()
{
    QFETCH(int, normal);
    QFETCH(int, lit);
    const QImage plain = m_assets->image(static_cast<Asset>(normal));
    const QImage tip = m_assets->image(static_cast<Asset>(lit));
    QCOMPARE(plain.size(), tip.size());
    int added = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb a = plain.pixel(x, y) | 0xFF000000;
            const QRgb b = tip.pixel(x, y) | 0xFF000000;
            // No greys are allowed, so a smoothed edge fails here, and a pixel that differs must
            // be black in one picture and white in the other.
            QVERIFY(a == kBlack || a == kWhite);
            QVERIFY(b == kBlack || b == kWhite);
            if (a != b) {
                // The filled circle: only white added, and only in the fingertip.
                QCOMPARE(b, kWhite);
                QVERIFY2(y < 20, qPrintable(QStringLiteral("(%1, %2)").arg(x).arg(y)));
                ++added;
            }
        }
    }
    // Without a lower bound, a lit picture that is a mere copy of the plain one would pass.
    QVERIFY(added >= 30);
    QVERIFY(count(plain, kWhite) > plain.height());
    // Outline and black ground reach the bottom, where the finger goes on into the hand.
    QVERIFY(count(plain.copy(0, plain.height() - 1, 32, 1), kWhite) >= 2);
}

void tst_Assets::iconHasATransparentGround()
{
    const QImage& icon = m_assets->image(Asset::Icon);
    QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(icon.pixel(16, 16)), 255);
}

void tst_Assets::largeCopiesHaveDoubleSize()
{
    QCOMPARE(m_assets->missingLargeFiles(), QStringList());
    for (int i = 0; i < AssetImages::kAssetCount; ++i) {
        const auto asset = static_cast<Asset>(i);
        const QImage& large = m_assets->image(asset, 2.0);
        QCOMPARE(large.size(), AssetImages::expectedSize(asset) * 2);
        QCOMPARE(large.devicePixelRatio(), 2.0);
        // The ratio divides the size in pixels: a short finger of 64 x 64 at ratio 2.0 still takes
        // the room of 32 x 32 in a layout.
        QCOMPARE(large.deviceIndependentSize(), QSizeF(AssetImages::expectedSize(asset)));
        QCOMPARE(m_assets->image(asset, 1.0), m_assets->image(asset));
        QCOMPARE(m_assets->image(asset, 1.0).devicePixelRatio(), 1.0);
    }
    QCOMPARE(m_assets->pixmap(Asset::Logo, 2.0).deviceIndependentSize(), QSizeF(300, 100));
}

void tst_Assets::largeTileSheetKeepsTheOutlines()
{
    // The caps' straight outlines are the plain sheet's, each pixel a 2 x 2 block; only the cut
    // corners are drawn smoother.
    const QImage plain = m_assets->image(Asset::TileSheet);
    const QImage large = m_assets->image(Asset::TileSheet, 2.0);
    int compared = 0;
    for (bool lit : {false, true}) {
        for (int n = 1; n <= 51; ++n) {
            const QPoint origin = tileOrigin(n, lit);
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    // Halving maps a 2 x 2 block to its plain pixel. In tile 2, with its origin at
                    // (32, 0), x = 13 and y = 1 hold large pixel (77, 1) against plain pixel (38,
                    // 0).
                    const int px = x / 2;
                    const int py = y / 2;
                    // Each corner zone is 6 x 6 plain pixels, which leaves four strips of 20 x 4,
                    // or 320 plain pixels a tile.
                    const bool nearCorner = (px < 6 || px > 25) && (py < 6 || py > 25);
                    if (!inFrame(px, py) || nearCorner)
                        continue;
                    const QPoint at = origin * 2 + QPoint(x, y);
                    QVERIFY2((large.pixel(at) | 0xFF000000) ==
                                 (plain.pixel(origin + QPoint(px, py)) | 0xFF000000),
                             qPrintable(QStringLiteral("tile %1 at (%2, %3)").arg(n).arg(x).arg(y)));
                    ++compared;
                }
            }
        }
    }
    // Makes sure the skips above do not empty the test: 320 plain pixels are 1280 large ones, and
    // 102 tiles give 130560 comparisons.
    QVERIFY(compared > 100000);
}

void tst_Assets::wAndMAreToldApart()
{
    // Seen on the plain sheet, the two legends differ in a good part of their strokes, and W
    // narrows towards its foot where M keeps its width.
    const QImage& sheet = m_assets->image(Asset::TileSheet);
    const QImage w = tile(sheet, int(kKeys.indexOf(u'W')) + 1, false).copy(7, 5, 18, 18);
    const QImage m = tile(sheet, int(kKeys.indexOf(u'M')) + 1, false).copy(7, 5, 18, 18);
    int differ = 0;
    int inked = 0;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 18; ++x) {
            const bool a = (w.pixel(x, y) | 0xFF000000) == kWhite;
            const bool b = (m.pixel(x, y) | 0xFF000000) == kWhite;
            // differ counts pixels white in just one legend, inked those white in at least one, so
            // the black ground they share does not dilute the ratio.
            differ += a != b;
            inked += a || b;
        }
    }
    // At least 40 percent, kept in whole numbers: 100 inked pixels need 40 that differ. Two empty
    // cuts would pass here with 0 >= 0, but the first width check then fails, as 0 + 2 <= 0 is
    // false.
    QVERIFY2(differ * 10 >= inked * 4, qPrintable(QStringLiteral("%1 of %2 differ").arg(differ).arg(inked)));

    // Takes the first row with any white, counted from the top or from the foot, and returns the
    // span from its leftmost to its rightmost white pixel. Gaps count: white at columns 2 and 13
    // alone gives 12, so two separate legs still measure as wide. A legend without white gives 0.
    const auto width = [](const QImage& legend, bool top) {
        for (int step = 0; step < legend.height(); ++step) {
            const int y = top ? step : legend.height() - 1 - step;
            int first = -1;
            int last = -1;
            for (int x = 0; x < legend.width(); ++x) {
                if ((legend.pixel(x, y) | 0xFF000000) == kWhite) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            }
            if (first >= 0)
                return last - first + 1;
        }
        return 0;
    };
    QVERIFY(width(w, false) + 2 <= width(w, true));
    QVERIFY(width(m, false) >= width(m, true));
}

void tst_Assets::thumbIsWhiteOnBlack()
{
    const QImage& thumb = m_assets->image(Asset::Thumb);
    QVERIFY(count(thumb, kWhite) > 20);
    // The counts add up to all 1024 pixels only if no third colour occurs.
    QCOMPARE(count(thumb, kWhite) + count(thumb, kBlack), 32 * 32);
}

void tst_Assets::missingOrWrongPicturesAreReported_data()
{
    QTest::addColumn<QStringList>("spoiled");
    QTest::addColumn<bool>("wrongSize");
    QTest::newRow("nothing spoiled") << QStringList() << false;
    QTest::newRow("tile sheet missing") << QStringList{QStringLiteral("keysheet.png")} << false;
    // The names stand in the order in which missingFiles() must give them, because the lists are
    // compared element by element.
    QTest::newRow("finger and banner missing")
        << QStringList{QStringLiteral("finger_tall_lit.png"), QStringLiteral("banner.png")} << false;
    QTest::newRow("thumb of another size") << QStringList{QStringLiteral("thumb.png")} << true;
}

void tst_Assets::missingOrWrongPicturesAreReported()
{
    QFETCH(QStringList, spoiled);
    QFETCH(bool, wrongSize);
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("assets"));
    for (int i = 0; i < AssetImages::kAssetCount; ++i) {
        const QString name = AssetImages::fileName(static_cast<Asset>(i));
        const QString target = folder.filePath(QStringLiteral("assets/") + name);
        // An intact picture is copied, one of the wrong size is written a column too narrow at 31
        // x 32, and otherwise nothing is placed and the file is missing. Double-size copies are
        // not placed at all.
        if (!spoiled.contains(name))
            QVERIFY(QFile::copy(sourceFolder() + QStringLiteral("assets/") + name, target));
        else if (wrongSize)
            QVERIFY(QImage(31, 32, QImage::Format_RGB32).save(target));
    }
    const AssetImages assets(folder.path() + QLatin1Char('/'));
    QCOMPARE(assets.missingFiles(), spoiled);
    QCOMPARE(assets.isComplete(), spoiled.isEmpty());
    for (int i = 0; i < AssetImages::kAssetCount; ++i) {
        const auto asset = static_cast<Asset>(i);
        // A picture of the wrong size stays null like a missing one, although its file exists and
        // can be read.
        QCOMPARE(assets.image(asset).isNull(), spoiled.contains(AssetImages::fileName(asset)));
        // Without its double-size copy a picture stands in for it at its own size.
        QCOMPARE(assets.image(asset, 2.0).devicePixelRatio(), 1.0);
        QCOMPARE(assets.image(asset, 2.0).isNull(), assets.image(asset).isNull());
    }
    QCOMPARE(assets.missingLargeFiles().size(), AssetImages::kAssetCount);
    QVERIFY(assets.missingLargeFiles().contains(QStringLiteral("keysheet@2x.png")));
}

void tst_Assets::oddPicturesAreReported_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<TestSupport::OddFile>("kind");
    // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end, so a
    // loader that simply read these files could hang where it ought to report them.
    QTest::newRow("pipe for the tile sheet") << QStringLiteral("keysheet.png") << TestSupport::OddFile::Fifo;
    QTest::newRow("pipe for the logo") << QStringLiteral("logo.png") << TestSupport::OddFile::Fifo;
    QTest::newRow("/dev/zero for the icon")
        << QStringLiteral("icon.png") << TestSupport::OddFile::LinkToDevZero;
    QTest::newRow("folder for a finger") << QStringLiteral("finger_tall.png") << TestSupport::OddFile::Folder;
}

void tst_Assets::oddPicturesAreReported()
{
    QFETCH(QString, name);
    QFETCH(TestSupport::OddFile, kind);
    QTemporaryDir folder;
    QDir(folder.path()).mkdir(QStringLiteral("assets"));
    for (int i = 0; i < AssetImages::kAssetCount; ++i) {
        const QString file = AssetImages::fileName(static_cast<Asset>(i));
        const QString target = folder.filePath(QStringLiteral("assets/") + file);
        if (file == name)
            QVERIFY(TestSupport::placeOddFile(target, kind));
        else
            QVERIFY(QFile::copy(sourceFolder() + QStringLiteral("assets/") + file, target));
    }
    const AssetImages assets(folder.path() + QLatin1Char('/'));
    // The list holds this one name and nothing else: an odd file may not keep the other pictures
    // from loading.
    QCOMPARE(assets.missingFiles(), QStringList{name});
}

QTEST_MAIN(tst_Assets)
#include "tst_Assets.moc"
