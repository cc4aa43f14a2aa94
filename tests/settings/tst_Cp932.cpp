/*
 * Pins the conversion between QString and code page 932 bytes. The data rows feed one round trip,
 * in which encode and decode must be exact inverses for the texts listed. Two more tests cover
 * what lies outside it: text that encode must refuse with an empty optional, and bytes that decode
 * must turn into U+FFFD.
 */
#include "settings/Cp932.h"

#include <QTest>

class tst_Cp932 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void refusesWhatItCannotStore();
    void invalidBytesDecodeToReplacement();
};

void tst_Cp932::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii with backslash and tilde") << QStringLiteral("a\\~Z") << QByteArray("a\\~Z");
    QTest::newRow("hiragana") << QStringLiteral("あ") << QByteArray("\x82\xa0");
    QTest::newRow("half-width katakana") << QStringLiteral("ｷｬﾝｾﾙ") << QByteArray("\xb7\xac\xdd\xbe\xd9");
    QTest::newRow("windows wave dash") << QStringLiteral("\uFF5E") << QByteArray("\x81\x60");
    QTest::newRow("windows full-width yen") << QStringLiteral("\uFFE5") << QByteArray("\x81\x8f");
    QTest::newRow("NEC circled one") << QStringLiteral("①") << QByteArray("\x87\x40");
    QTest::newRow("IBM extension") << QStringLiteral("髙") << QByteArray("\xfb\xfc");
    // 7B alone is the ASCII character {, so a conversion working byte by byte would find a bracket
    // inside this character.
    QTest::newRow("trail byte looks like a bracket") << QStringLiteral("ボ") << QByteArray("\x83\x7b");
}

void tst_Cp932::roundTrip()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(Cp932::encode(text).value(), bytes);
    QCOMPARE(Cp932::decode(bytes), text);
}

void tst_Cp932::refusesWhatItCannotStore()
{
    QVERIFY(!Cp932::encode(QString::fromUtf8("\xF0\x9F\x98\x80")).has_value());
    QVERIFY(!Cp932::encode(QStringLiteral("ü")).has_value());
    QVERIFY(!Cp932::encode(QStringLiteral("한")).has_value());
}

void tst_Cp932::invalidBytesDecodeToReplacement()
{
    // The literal is split because \xffb would be read as one hex escape. The stray FF costs one
    // U+FFFD and the b after it survives.
    QCOMPARE(Cp932::decode(QByteArray("a\xff"
                                      "b",
                                      3)),
             QStringLiteral("a\uFFFDb"));
    QCOMPARE(Cp932::decode(QByteArray("a\x81", 2)), QStringLiteral("a\uFFFD"));
}

QTEST_GUILESS_MAIN(tst_Cp932)
#include "tst_Cp932.moc"
