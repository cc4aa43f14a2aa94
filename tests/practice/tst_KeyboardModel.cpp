/*
 * Pins the lookup tables behind the keyboard picture. The main table follows a key from its number
 * to its character, from there to the finger that strikes it, and on to the finger's picture, the
 * rows to copy and the two tile positions. Keys 1 to 47 carry characters; key 48 is a blank cap
 * that has tiles but no character. Lookups that find nothing return an empty optional, and the
 * remaining tests cover those cases, the row groups offered for practice and the change of letter
 * case.
 */
#include "practice/KeyboardModel.h"

#include <QTest>

using namespace KeyboardModel;

// Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each row
// added there.
class tst_KeyboardModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKeyHasItsFingerAndTiles_data();
    void everyKeyHasItsFingerAndTiles();
    void charactersOffTheKeyboardHaveNoFinger_data();
    void charactersOffTheKeyboardHaveNoFinger();
    void keyIndicesOutsideTheKeysHaveNoCharacter();
    void blankKeyTile();
    void rowGroups_data();
    void rowGroups();
    void thumbsHaveNoPicture();
    void onlyAsciiLettersChangeCase_data();
    void onlyAsciiLettersChangeCase();
};

// Tile positions follow from the key number: x = ((key - 1) % 17) * 32 and y = ((key - 1) / 17) *
// 32, with 96 added to y for the lit tile. Key 20 gives 19 % 17 = 2 and 19 / 17 = 1, so (64, 32)
// and (64, 128). The values are written out instead of computed, so an error in the formula cannot
// hide in the expectation. Picture 0 is the short finger, copied with 32 rows, and picture 1 the
// tall one with 64.
void tst_KeyboardModel::everyKeyHasItsFingerAndTiles_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("finger");
    QTest::addColumn<int>("picture");
    QTest::addColumn<int>("copyHeight");
    QTest::addColumn<QPoint>("normalTile");
    QTest::addColumn<QPoint>("litTile");

    // Number row, keys 1 to 13. Finger numbers jump from 3 to 6 between the keys 6 and 7, because
    // 4 and 5 are the thumbs.
    QTest::newRow("key 1 1") << 1 << QChar(u'1') << 0 << 0 << 32 << QPoint(0, 0) << QPoint(0, 96);
    QTest::newRow("key 2 2") << 2 << QChar(u'2') << 0 << 0 << 32 << QPoint(32, 0) << QPoint(32, 96);
    QTest::newRow("key 3 3") << 3 << QChar(u'3') << 1 << 1 << 64 << QPoint(64, 0) << QPoint(64, 96);
    QTest::newRow("key 4 4") << 4 << QChar(u'4') << 2 << 1 << 64 << QPoint(96, 0) << QPoint(96, 96);
    QTest::newRow("key 5 5") << 5 << QChar(u'5') << 3 << 1 << 64 << QPoint(128, 0) << QPoint(128, 96);
    QTest::newRow("key 6 6") << 6 << QChar(u'6') << 3 << 1 << 64 << QPoint(160, 0) << QPoint(160, 96);
    QTest::newRow("key 7 7") << 7 << QChar(u'7') << 6 << 1 << 64 << QPoint(192, 0) << QPoint(192, 96);
    QTest::newRow("key 8 8") << 8 << QChar(u'8') << 6 << 1 << 64 << QPoint(224, 0) << QPoint(224, 96);
    QTest::newRow("key 9 9") << 9 << QChar(u'9') << 7 << 1 << 64 << QPoint(256, 0) << QPoint(256, 96);
    QTest::newRow("key 10 0") << 10 << QChar(u'0') << 8 << 1 << 64 << QPoint(288, 0) << QPoint(288, 96);
    QTest::newRow("key 11 -") << 11 << QChar(u'-') << 9 << 0 << 32 << QPoint(320, 0) << QPoint(320, 96);
    QTest::newRow("key 12 ^") << 12 << QChar(u'^') << 9 << 0 << 32 << QPoint(352, 0) << QPoint(352, 96);
    // The character of key 13 is a single backslash, written with an escape.
    QTest::newRow("key 13 \\") << 13 << QChar(u'\\') << 9 << 0 << 32 << QPoint(384, 0) << QPoint(384, 96);
    // Upper row, keys 14 to 25. Tile rows hold 17 keys and do not follow the keyboard's rows, so Q
    // still lies in the first tile row.
    QTest::newRow("key 14 Q") << 14 << QChar(u'Q') << 0 << 0 << 32 << QPoint(416, 0) << QPoint(416, 96);
    QTest::newRow("key 15 W") << 15 << QChar(u'W') << 1 << 1 << 64 << QPoint(448, 0) << QPoint(448, 96);
    QTest::newRow("key 16 E") << 16 << QChar(u'E') << 2 << 1 << 64 << QPoint(480, 0) << QPoint(480, 96);
    QTest::newRow("key 17 R") << 17 << QChar(u'R') << 3 << 1 << 64 << QPoint(512, 0) << QPoint(512, 96);
    // Key 18 is the first of the second tile row: 17 % 17 = 0 and 17 / 17 = 1.
    QTest::newRow("key 18 T") << 18 << QChar(u'T') << 3 << 1 << 64 << QPoint(0, 32) << QPoint(0, 128);
    QTest::newRow("key 19 Y") << 19 << QChar(u'Y') << 6 << 1 << 64 << QPoint(32, 32) << QPoint(32, 128);
    QTest::newRow("key 20 U") << 20 << QChar(u'U') << 6 << 1 << 64 << QPoint(64, 32) << QPoint(64, 128);
    QTest::newRow("key 21 I") << 21 << QChar(u'I') << 7 << 1 << 64 << QPoint(96, 32) << QPoint(96, 128);
    QTest::newRow("key 22 O") << 22 << QChar(u'O') << 8 << 1 << 64 << QPoint(128, 32) << QPoint(128, 128);
    QTest::newRow("key 23 P") << 23 << QChar(u'P') << 9 << 0 << 32 << QPoint(160, 32) << QPoint(160, 128);
    QTest::newRow("key 24 @") << 24 << QChar(u'@') << 9 << 0 << 32 << QPoint(192, 32) << QPoint(192, 128);
    QTest::newRow("key 25 [") << 25 << QChar(u'[') << 9 << 0 << 32 << QPoint(224, 32) << QPoint(224, 128);
    // Home row, keys 26 to 37.
    QTest::newRow("key 26 A") << 26 << QChar(u'A') << 0 << 0 << 32 << QPoint(256, 32) << QPoint(256, 128);
    QTest::newRow("key 27 S") << 27 << QChar(u'S') << 1 << 1 << 64 << QPoint(288, 32) << QPoint(288, 128);
    QTest::newRow("key 28 D") << 28 << QChar(u'D') << 2 << 1 << 64 << QPoint(320, 32) << QPoint(320, 128);
    QTest::newRow("key 29 F") << 29 << QChar(u'F') << 3 << 1 << 64 << QPoint(352, 32) << QPoint(352, 128);
    QTest::newRow("key 30 G") << 30 << QChar(u'G') << 3 << 1 << 64 << QPoint(384, 32) << QPoint(384, 128);
    QTest::newRow("key 31 H") << 31 << QChar(u'H') << 6 << 1 << 64 << QPoint(416, 32) << QPoint(416, 128);
    QTest::newRow("key 32 J") << 32 << QChar(u'J') << 6 << 1 << 64 << QPoint(448, 32) << QPoint(448, 128);
    QTest::newRow("key 33 K") << 33 << QChar(u'K') << 7 << 1 << 64 << QPoint(480, 32) << QPoint(480, 128);
    QTest::newRow("key 34 L") << 34 << QChar(u'L') << 8 << 1 << 64 << QPoint(512, 32) << QPoint(512, 128);
    // Key 35 opens the third tile row in the middle of the home row: 34 / 17 = 2, so y is 64.
    QTest::newRow("key 35 ;") << 35 << QChar(u';') << 9 << 0 << 32 << QPoint(0, 64) << QPoint(0, 160);
    QTest::newRow("key 36 :") << 36 << QChar(u':') << 9 << 0 << 32 << QPoint(32, 64) << QPoint(32, 160);
    QTest::newRow("key 37 ]") << 37 << QChar(u']') << 9 << 0 << 32 << QPoint(64, 64) << QPoint(64, 160);
    // Lower row, keys 38 to 47; with the blank key 48 it fills 11 boxes.
    QTest::newRow("key 38 Z") << 38 << QChar(u'Z') << 0 << 0 << 32 << QPoint(96, 64) << QPoint(96, 160);
    QTest::newRow("key 39 X") << 39 << QChar(u'X') << 1 << 1 << 64 << QPoint(128, 64) << QPoint(128, 160);
    QTest::newRow("key 40 C") << 40 << QChar(u'C') << 2 << 1 << 64 << QPoint(160, 64) << QPoint(160, 160);
    QTest::newRow("key 41 V") << 41 << QChar(u'V') << 3 << 1 << 64 << QPoint(192, 64) << QPoint(192, 160);
    QTest::newRow("key 42 B") << 42 << QChar(u'B') << 3 << 1 << 64 << QPoint(224, 64) << QPoint(224, 160);
    QTest::newRow("key 43 N") << 43 << QChar(u'N') << 6 << 1 << 64 << QPoint(256, 64) << QPoint(256, 160);
    QTest::newRow("key 44 M") << 44 << QChar(u'M') << 6 << 1 << 64 << QPoint(288, 64) << QPoint(288, 160);
    QTest::newRow("key 45 ,") << 45 << QChar(u',') << 7 << 1 << 64 << QPoint(320, 64) << QPoint(320, 160);
    QTest::newRow("key 46 .") << 46 << QChar(u'.') << 8 << 1 << 64 << QPoint(352, 64) << QPoint(352, 160);
    QTest::newRow("key 47 /") << 47 << QChar(u'/') << 9 << 0 << 32 << QPoint(384, 64) << QPoint(384, 160);
}

void tst_KeyboardModel::everyKeyHasItsFingerAndTiles()
{
    QFETCH(int, key);
    QFETCH(QChar, character);
    QFETCH(int, finger);
    QFETCH(int, picture);
    QFETCH(int, copyHeight);
    QFETCH(QPoint, normalTile);
    QFETCH(QPoint, litTile);

    // The two lookups must be inverses of each other: key to character here, character back to key
    // on the next line.
    QCOMPARE(KeyCharacter(key), std::optional<QChar>(character));
    QCOMPARE(KeyIndexOf(character), std::optional<int>(key));
    // Kept as an optional, because FingerCopyHeight accepts the lookup's result directly,
    // including an empty one.
    const std::optional<int> found = FingerOfCharacter(character);
    QCOMPARE(found, std::optional<int>(finger));
    QCOMPARE(FingerPicture(finger), std::optional<int>(picture));
    QCOMPARE(FingerCopyHeight(found), copyHeight);
    QCOMPARE(TileOrigin(key, TileSet::Normal), normalTile);
    QCOMPARE(TileOrigin(key, TileSet::Lit), litTile);
}

void tst_KeyboardModel::charactersOffTheKeyboardHaveNoFinger_data()
{
    QTest::addColumn<QChar>("character");

    // The lookups do not fold case. A lower-case letter finds its key only after a step such as
    // AsciiUpper.
    QTest::newRow("lower-case q") << QChar(u'q');
    QTest::newRow("lower-case a") << QChar(u'a');
    QTest::newRow("blank") << QChar(u' ');
    QTest::newRow("shifted 1") << QChar(u'!');
    QTest::newRow("shifted semicolon") << QChar(u'+');
    // Key 13 is found by the backslash, U+005C. The yen sign U+00A5 is another character and finds
    // nothing.
    QTest::newRow("yen sign as on the tile") << QChar(u'\u00A5');
    QTest::newRow("full-width A") << QChar(u'\uFF21');
    QTest::newRow("backspace") << QChar(u'\b');
    QTest::newRow("null") << QChar();
}

void tst_KeyboardModel::charactersOffTheKeyboardHaveNoFinger()
{
    QFETCH(QChar, character);

    QCOMPARE(FingerOfCharacter(character), std::nullopt);
    QCOMPARE(KeyIndexOf(character), std::nullopt);
    // Without a finger the height is still 32, the same as for a short finger, so the height alone
    // cannot tell whether a finger was found.
    QCOMPARE(FingerCopyHeight(FingerOfCharacter(character)), 32);
}

void tst_KeyboardModel::keyIndicesOutsideTheKeysHaveNoCharacter()
{
    QCOMPARE(KeyCharacter(0), std::nullopt);
    // Key 48 is outside the range for characters although TileOrigin accepts it; see blankKeyTile.
    QCOMPARE(KeyCharacter(48), std::nullopt);
    QCOMPARE(KeyCharacter(-1), std::nullopt);
}

void tst_KeyboardModel::blankKeyTile()
{
    // 47 = 2 * 17 + 13, so the tile is at (13 * 32, 2 * 32) = (416, 64), and 96 lower when lit.
    QCOMPARE(TileOrigin(48, TileSet::Normal), QPoint(416, 64));
    QCOMPARE(TileOrigin(48, TileSet::Lit), QPoint(416, 160));
}

void tst_KeyboardModel::rowGroups_data()
{
    QTest::addColumn<int>("course");
    QTest::addColumn<QString>("listText");
    QTest::addColumn<int>("firstKey");
    QTest::addColumn<int>("lastKey");

    // The course number is the index into RowGroups. A group is one unbroken range of keys, so a
    // combined group has to join neighbouring rows: home and upper is 14 to 25 plus 26 to 37,
    // which makes 14 to 37.
    QTest::newRow("home row") << 0 << QStringLiteral("ホームポジション") << 26 << 37;
    QTest::newRow("upper row") << 1 << QStringLiteral("上一段") << 14 << 25;
    QTest::newRow("lower row") << 2 << QStringLiteral("下一段") << 38 << 47;
    QTest::newRow("all rows") << 3 << QStringLiteral("全段") << 1 << 47;
    QTest::newRow("number row") << 4 << QStringLiteral("最上段") << 1 << 13;
    QTest::newRow("home and upper") << 5 << QStringLiteral("ホーム＋上一段") << 14 << 37;
    QTest::newRow("home and lower") << 6 << QStringLiteral("ホーム＋下一段") << 26 << 47;
    QTest::newRow("upper, home and lower") << 7 << QStringLiteral("ホーム＋上一段＋下一段") << 14 << 47;
}

void tst_KeyboardModel::rowGroups()
{
    QFETCH(int, course);
    QFETCH(QString, listText);
    QFETCH(int, firstKey);
    QFETCH(int, lastKey);

    // Checked before indexing, so a shorter table fails here instead of being read past its end.
    QCOMPARE(RowGroups.size(), 8u);
    const RowGroup& group = RowGroups[course];
    QCOMPARE(group.listText.toString(), listText);
    QCOMPARE(group.FirstKey, firstKey);
    QCOMPARE(group.LastKey, lastKey);
}

// Fingers 4 and 5 are valid numbers but have no entry to light; no key in the table above is
// struck by them.
void tst_KeyboardModel::thumbsHaveNoPicture()
{
    QCOMPARE(FingerPicture(4), std::nullopt);
    QCOMPARE(FingerPicture(5), std::nullopt);
}

void tst_KeyboardModel::onlyAsciiLettersChangeCase_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<QChar>("upper");
    QTest::addColumn<QChar>("lower");

    // The rows from the dotless i on are characters that full Unicode case mapping would change,
    // three of them into plain ASCII letters: U+0131 has the upper case I, U+017F the upper case
    // S, and U+212A the lower case k. With such a mapping they would turn into keys of the
    // keyboard.
    QTest::newRow("a") << QChar(u'a') << QChar(u'A') << QChar(u'a');
    QTest::newRow("Z") << QChar(u'Z') << QChar(u'Z') << QChar(u'z');
    QTest::newRow("semicolon") << QChar(u';') << QChar(u';') << QChar(u';');
    QTest::newRow("dotless i stays") << QChar(u'\u0131') << QChar(u'\u0131') << QChar(u'\u0131');
    QTest::newRow("long s stays") << QChar(u'\u017F') << QChar(u'\u017F') << QChar(u'\u017F');
    QTest::newRow("Kelvin sign stays") << QChar(u'\u212A') << QChar(u'\u212A') << QChar(u'\u212A');
    QTest::newRow("full-width a stays") << QChar(u'\uFF41') << QChar(u'\uFF41') << QChar(u'\uFF41');
}

void tst_KeyboardModel::onlyAsciiLettersChangeCase()
{
    QFETCH(QChar, character);
    QFETCH(QChar, upper);
    QFETCH(QChar, lower);

    // Both directions are checked for each character, so a letter already in the wanted case must
    // come back unchanged.
    QCOMPARE(AsciiUpper(character), upper);
    QCOMPARE(AsciiLower(character), lower);
}

// Only values are compared and nothing is drawn, so no GUI application is needed.
QTEST_GUILESS_MAIN(tst_KeyboardModel)
#include "tst_KeyboardModel.moc"
