/*
 * Checks which picture copies KeyboardDisplay orders, without any widget: a RecordingSurface
 * stands in for the window and keeps the copies in order along with the last picture in each box.
 * Keys are numbered from 1 but boxes from 0, so key 17 is drawn in box 16. Tiles are 32 by 32
 * pixels, 17 to a row, and a lit tile lies 96 pixels below its normal one. The display also writes
 * the finger it lights into the int16_t passed to its constructor, so that variable is checked
 * beside the copies.
 */
#include "practice/KeyboardDisplay.h"

#include "practice/EngineDoubles.h"
#include "practice/KeyboardModel.h"

#include <QTest>

// Lets ImageSource values be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(ImageSource)

class tst_KeyboardDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resetShowsEveryKeyNormalAndLightsNothing();
    void repaintLightsTheKeyAndItsFinger_data();
    void repaintLightsTheKeyAndItsFinger();
    void movingTheHighlightLeavesNothingLit();
    void blankKeyAndIndicesOutsideTheBoxesAreNeverLit();
    void characterWithoutFingerDrawsNothing_data();
    void characterWithoutFingerDrawsNothing();
    void thumbsAreNeverLit();
};

void tst_KeyboardDisplay::resetShowsEveryKeyNormalAndLightsNothing()
{
    RecordingSurface surface;
    // Starts at a value other than the finger for U, so the 6 found at the end must have been
    // written by ShowFingerLit.
    int16_t fingerNo = 7;
    KeyboardDisplay display(surface, fingerNo);
    // A lit key and finger from before must go out.
    display.ShowKeyLit(20);
    display.ShowFingerLit(u'U');
    // Forgets the list of copies only. The surface still remembers the lit key and finger in its
    // boxes, so the checks at the end depend on the reset drawing over them.
    surface.copies.clear();

    display.ResetKeyboard();

    // The 48 key boxes come first and the 10 fingers after them; the indices below rely on that
    // order.
    QCOMPARE(surface.copies.size(), 48 + 10);
    for (int box = 0; box < 48; ++box) {
        const SurfaceCopy& copy = surface.copies[box];
        QCOMPARE(copy.kind, SurfaceCopy::KeyBox);
        QCOMPARE(copy.box, box);
        QCOMPARE(copy.source, ImageSource::TileSheet);
        QCOMPARE(copy.rect.size(), QSize(32, 32));
    }
    // A tile's place follows from its box number: box 12 is 12 * 32 = 384 across in row 0, box 17
    // starts row 1, and box 47 = 2 * 17 + 13 lies at (13 * 32, 2 * 32) = (416, 64).
    QCOMPARE(surface.copies[12].rect.topLeft(), QPoint(384, 0));
    QCOMPARE(surface.copies[17].rect.topLeft(), QPoint(0, 32));
    QCOMPARE(surface.copies[47].rect.topLeft(), QPoint(416, 64)); // the blank key cap, tile 48

    // Fingers run from the left little finger (0) to the right little finger (9), with the thumbs
    // at 4 and 5.
    const std::array<ImageSource, 10> stored{
        ImageSource::ShortFinger, ImageSource::TallFinger, ImageSource::TallFinger, ImageSource::TallFinger,
        ImageSource::Thumb,       ImageSource::Thumb,      ImageSource::TallFinger, ImageSource::TallFinger,
        ImageSource::TallFinger,  ImageSource::ShortFinger};
    for (int finger = 0; finger < 10; ++finger)
        QCOMPARE(surface.copies[48 + finger],
                 (SurfaceCopy{SurfaceCopy::StoredFinger, finger, stored[finger], {}}));

    QVERIFY(surface.litKeyBoxes().isEmpty());
    QVERIFY(surface.litFingers().isEmpty());
    QCOMPARE(fingerNo, 6); // written by the lit finger above, not by the reset
}

void tst_KeyboardDisplay::repaintLightsTheKeyAndItsFinger_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QPoint>("litTile");
    QTest::addColumn<int>("finger");
    QTest::addColumn<ImageSource>("fingerSource");
    QTest::addColumn<int>("rows");

    // Only the little fingers, 0 and 9, use the short picture with 32 rows; the others here use
    // the tall one with 64. Key 13 is box 12, so its lit tile is at (384, 0 + 96).
    QTest::newRow("yen key, right little")
        << 13 << QChar(u'\\') << QPoint(384, 96) << 9 << ImageSource::ShortFingerLit << 32;
    QTest::newRow("R, left index") << 17 << QChar(u'R') << QPoint(512, 96) << 3 << ImageSource::TallFingerLit
                                   << 64;
    QTest::newRow("T starts the second tile row")
        << 18 << QChar(u'T') << QPoint(0, 128) << 3 << ImageSource::TallFingerLit << 64;
    QTest::newRow("1, left little") << 1 << QChar(u'1') << QPoint(0, 96) << 0 << ImageSource::ShortFingerLit
                                    << 32;
    QTest::newRow("slash, last key") << 47 << QChar(u'/') << QPoint(384, 160) << 9
                                     << ImageSource::ShortFingerLit << 32;
    QTest::newRow("comma, right middle")
        << 45 << QChar(u',') << QPoint(320, 160) << 7 << ImageSource::TallFingerLit << 64;
}

void tst_KeyboardDisplay::repaintLightsTheKeyAndItsFinger()
{
    QFETCH(int, key);
    QFETCH(QChar, character);
    QFETCH(QPoint, litTile);
    QFETCH(int, finger);
    QFETCH(ImageSource, fingerSource);
    QFETCH(int, rows);

    RecordingSurface surface;
    // No row expects finger 5, so a value left unwritten would fail the last check.
    int16_t fingerNo = 5;
    KeyboardDisplay display(surface, fingerNo);
    display.RepaintKeyboard(key, character);

    // The lit key and the lit finger are the last two copies. The order matters: a normal tile
    // copied to the same box afterwards would put the key out again.
    QCOMPARE(surface.copies.size(), 48 + 2);
    QCOMPARE(surface.copies[48], (SurfaceCopy{SurfaceCopy::KeyBox, key - 1, ImageSource::TileSheet,
                                              QRect(litTile, QSize(32, 32))}));
    QCOMPARE(surface.copies[49],
             (SurfaceCopy{SurfaceCopy::FingerBox, finger, fingerSource, QRect(0, 0, 32, rows)}));
    QCOMPARE(surface.litKeyBoxes(), QList<int>{key - 1});
    QCOMPARE(surface.litFingers(), QList<int>{finger});
    QCOMPARE(fingerNo, finger);
}

void tst_KeyboardDisplay::movingTheHighlightLeavesNothingLit()
{
    RecordingSurface surface;
    int16_t fingerNo = 0;
    KeyboardDisplay display(surface, fingerNo);
    display.ResetKeyboard();
    display.ShowKeyLit(33);
    display.ShowFingerLit(u'K');
    surface.copies.clear();

    display.ShowKeyNormal(33);
    display.ShowFingerNormal(u'K');

    // Key 33 is box 32 = 17 + 15, hence the tile at (480, 32). The finger goes out through a plain
    // copy of its normal picture, not through setStoredFinger.
    QCOMPARE(surface.copies,
             (QList<SurfaceCopy>{{SurfaceCopy::KeyBox, 32, ImageSource::TileSheet, QRect(480, 32, 32, 32)},
                                 {SurfaceCopy::FingerBox, 7, ImageSource::TallFinger, QRect(0, 0, 32, 64)}}));
    QVERIFY(surface.litKeyBoxes().isEmpty());
    QVERIFY(surface.litFingers().isEmpty());
    // Putting the finger out does not clear its number; 7 is still the finger for K.
    QCOMPARE(fingerNo, 7);
}

void tst_KeyboardDisplay::blankKeyAndIndicesOutsideTheBoxesAreNeverLit()
{
    RecordingSurface surface;
    int16_t fingerNo = 0;
    KeyboardDisplay display(surface, fingerNo);

    // Key 48 has a box but no character, while 0, -1 and 49 have no box at all.
    for (int key : {48, 0, -1, 49})
        display.ShowKeyLit(key);
    display.RepaintKeyboard(48, u'/');
    QVERIFY(surface.litKeyBoxes().isEmpty());

    surface.copies.clear();
    display.ShowKeyNormal(0);
    display.ShowKeyNormal(49);
    QVERIFY(surface.copies.isEmpty());
    // The normal tile has a wider range than the lit one: key 48 may be drawn normal, in box 47,
    // though it is never lit.
    display.ShowKeyNormal(48);
    QCOMPARE(surface.copies,
             (QList<SurfaceCopy>{{SurfaceCopy::KeyBox, 47, ImageSource::TileSheet, QRect(416, 64, 32, 32)}}));
}

void tst_KeyboardDisplay::characterWithoutFingerDrawsNothing_data()
{
    QTest::addColumn<QChar>("character");

    // Fingers are looked up by the unshifted, upper-case character, so q and ! find none even
    // though Q and 1 do.
    QTest::newRow("lower-case q") << QChar(u'q');
    QTest::newRow("blank") << QChar(u' ');
    QTest::newRow("shifted 1") << QChar(u'!');
    QTest::newRow("null") << QChar();
}

void tst_KeyboardDisplay::characterWithoutFingerDrawsNothing()
{
    QFETCH(QChar, character);

    RecordingSurface surface;
    int16_t fingerNo = 6;
    KeyboardDisplay display(surface, fingerNo);
    display.ShowFingerLit(character);
    display.ShowFingerNormal(character);
    QVERIFY(surface.copies.isEmpty());
    // The last finger number survives a character that has no finger, for lighting and for putting
    // out alike.
    QCOMPARE(fingerNo, 6);
}

void tst_KeyboardDisplay::thumbsAreNeverLit()
{
    RecordingSurface surface;
    int16_t fingerNo = 0;
    KeyboardDisplay display(surface, fingerNo);
    for (QChar character : KeyboardModel::KeyLayout) {
        display.ShowFingerLit(character);
        QVERIFY(fingerNo != 4 && fingerNo != 5);
    }
    // One copy for each of the 47 keys that carry a character.
    QCOMPARE(surface.copies.size(), 47);
    for (const SurfaceCopy& copy : surface.copies)
        QVERIFY2(copy.box != 4 && copy.box != 5, qPrintable(QString::number(copy.box)));
}

// The surface only records, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_KeyboardDisplay)
#include "tst_KeyboardDisplay.moc"
