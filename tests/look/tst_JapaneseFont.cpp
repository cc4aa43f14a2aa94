/*
 * Checks that the desktop font names resolve to the IPA fonts once JapaneseFont::install() has
 * run, and that the gothic one keeps fixed column widths. The install happens in initTestCase(),
 * ahead of the other tests, which depend on it.
 */
#include "look/JapaneseFont.h"

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

class tst_JapaneseFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void desktopNamesFindTheIpaFonts_data();
    void desktopNamesFindTheIpaFonts();
    void gothicIsFixedPitch();
};

void tst_JapaneseFont::initTestCase()
{
    JapaneseFont::install();
}

void tst_JapaneseFont::desktopNamesFindTheIpaFonts_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("found");
    QTest::newRow("fixed-pitch gothic") << JapaneseFont::kGothic << QStringLiteral("IPAGothic");
    QTest::newRow("proportional gothic") << JapaneseFont::kProportionalGothic << QStringLiteral("IPAPGothic");
}

void tst_JapaneseFont::desktopNamesFindTheIpaFonts()
{
    QFETCH(QString, asked);
    QFETCH(QString, found);
    // QFontInfo reports the font really matched; QFont::family() would only repeat the name asked
    // for.
    QCOMPARE(QFontInfo(QFont(asked, 18)).family(), found);
}

void tst_JapaneseFont::gothicIsFixedPitch()
{
    // The word drill lines the typed part up under the word, character for character.
    const QFontMetrics metrics(QFont(JapaneseFont::kGothic, 18));
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")),
             metrics.horizontalAdvance(QStringLiteral("WWWW")));
    // A full-width kana takes exactly two half-width columns, so mixed text still lines up.
    QCOMPARE(metrics.horizontalAdvance(QStringLiteral("あ")),
             2 * metrics.horizontalAdvance(QStringLiteral("A")));
    // This compares the requested name, hence the desktop name and not IPAPGothic.
    QCOMPARE(QApplication::font().family(), JapaneseFont::kProportionalGothic);
}

QTEST_MAIN(tst_JapaneseFont)
#include "tst_JapaneseFont.moc"
