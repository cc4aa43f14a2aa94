/*
 * Runs the word practice window through opening, typing, a timed end and EXIT, and checks what the
 * user sees and what the settings keep. Each window test builds its own Fixture, sets the time
 * mode in the shared state, opens the window and then sends keys. The run's time comes from
 * f.monotonic.ms, which the test moves itself before calling onTimer1(), so a 31 second run takes
 * moments. Results are read back from labels, recorded message boxes, the navigator and the
 * settings. Two tests compare pixels instead, for the typed line and for the lit keys.
 */
#include "word/Tmain2.h"

#include "look/JapaneseFont.h"
#include "look/AssetImages.h"
#include "practice/KeyboardModel.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "word/WordListDocument.h"
#include "word/WordLists.h"

#include <QDir>
#include <QFontInfo>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>

using TestSupport::labelText;

namespace {

// kIni spells this name again in its section titles, so a new name has to go into both places.
const QString kUser = QStringLiteral("太郎");

// A program folder with the shipped pictures, a settings file in which the user has run the C
// list before, and a small C list.
struct Fixture : ServicesFixture
{
    // The quotes keep the comma inside the last word, so the default list holds four words: Cat,
    // dog, Q;\9 and wx,yz.
    explicit Fixture(const QString& words = QStringLiteral("Cat\r\ndog\r\nQ;\\9\r\n\"wx,yz\"\r\n"))
    {
        useFolder();

        // The results of the copies below are not looked at; keyboardLightsTheNextCharacter
        // reports a missing source folder when it finds the tile sheet empty.
        const QDir source(qEnvironmentVariable("KIBARIN_SOURCE_DIR") + QStringLiteral("/assets"));
        // QFile::copy creates no folders, so the target has to exist before the loop.
        QDir(dir.path()).mkdir(QStringLiteral("assets"));
        for (int i = 0; i < AssetImages::kAssetCount; ++i) {
            const QString name = AssetImages::fileName(static_cast<AssetImages::Asset>(i));
            QFile::copy(source.filePath(name), state.AppDir + QStringLiteral("assets/") + name);
        }

        TestSupport::writeFile(state.SettingsPath, TestSupport::cp932(kIni));
        TestSupport::writeFile(state.AppDir + QStringLiteral("tc.dat"), TestSupport::cp932(words));
        // The list must be on disk by now: the load fills state.WordList and gives the index of
        // the last word, 3 for the default four words and 0 for a list of one.
        const WordLists::WordListLoad load = WordLists::LoadWordList(state.AppDir, 2, state);
        state.FirstKey = 0;
        state.LastKey = load.lastIndex;
        // Course 2 is the C list; its record stands under 3TAN, one higher than the course number.
        state.CourseNo = 2;
        state.CurrentUser = kUser;
        // Repeats TOTAL_HIT and TOTAL_USE of kIni. Opening the window counts as one more use, so
        // the tests expect 5 uses after these 4.
        state.TotalHits = 100;
        state.TotalUses = 4;
    }

    // Shows the window as the flow does and waits until it has the keyboard.
    QPointer<Tmain2> open() { return TestSupport::openShown(new Tmain2(services)); }

    // A missing key reads as "none", which no expected value equals, so it cannot pass for an
    // empty one.
    QString setting(const QString& section, const QString& key) const
    {
        return settings.ReadSetting(section, key, QStringLiteral("none"));
    }

    // A record holds hits, misses, score, date and time. The run under test belongs to 3TAN of
    // TANGO30, whose best score of 2 is easily beaten; 1TAN and the TANGO60 section are there to
    // show that other records stay as they were.
    static inline const QString kIni = QStringLiteral("[太郎]\r\nTOTAL_HIT=100\r\nTOTAL_USE=4\r\n"
                                                      "[TANGO30:太郎]\r\n1TAN=0,0,0,00/00/00,00:00:00\r\n"
                                                      "3TAN=2,0,2,24/01/01,10:00:00\r\n"
                                                      "[TANGO60:太郎]\r\n3TAN=0,0,0,00/00/00,00:00:00\r\n");
};

QString shownWord(const QWidget* window)
{
    return labelText(window, "Label1");
}

// Sends the keys to the window itself, not to the control with the focus. The text has to be
// Latin-1, since toLatin1() has no code for other characters.
void typeText(QWidget* window, const QString& text)
{
    for (QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

// Ink: pixels clearly lighter than the black ground, in any colour.
int inkLevel(QRgb pixel)
{
    // Takes the brightest channel, not the average: the pure green of the typed part then counts
    // 255 like white, where an average would give 85 and miss the limit of 128.
    return qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)));
}

// Grabs the label's area out of the window, so the ground behind the text is in the picture too.
// The geometry is relative to the parent, so the label must be a direct child of the window.
QImage picture(QWidget* window, const char* label)
{
    return window->grab(window->findChild<QLabel*>(QLatin1String(label))->geometry())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Searches column by column from the left; -1 means the picture has no ink at all.
int firstInkColumn(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (inkLevel(image.pixel(x, y)) >= 128)
                return x;
    return -1;
}

// Every solid pixel of the typed part lies on the word's ink, and both start in the same column:
// the typed characters stand exactly over the word's characters, not a pixel beside them.
bool typedPartStandsUnderTheWord(QWidget* window, QString* why)
{
    // A place in one picture is looked up at the same place in the other, so both labels need the
    // same size.
    const QImage word = picture(window, "Label1");
    const QImage typed = picture(window, "Label13");
    // This also catches a typed part that shows nothing: it gives -1 here, while the loop below
    // would find no pixel to object to.
    if (firstInkColumn(typed) != firstInkColumn(word)) {
        *why = QStringLiteral("typed part starts at column %1, the word at %2")
                   .arg(firstInkColumn(typed))
                   .arg(firstInkColumn(word));
        return false;
    }
    for (int x = 0; x < typed.width(); ++x) {
        for (int y = 0; y < typed.height(); ++y) {
            // Levels from 32 to 127 are the soft edges of the letters and are let through. A typed
            // pixel of 200 passes over a word pixel of 40 but fails over one of 20.
            if (inkLevel(typed.pixel(x, y)) >= 128 && inkLevel(word.pixel(x, y)) < 32) {
                *why =
                    QStringLiteral("ink of the typed part at (%1, %2) is not under the word").arg(x).arg(y);
                return false;
            }
        }
    }
    return true;
}

// Cuts the box to the 32 by 32 pixels of a tile and uses the format tile() uses, since images of
// different size or format never compare equal.
QImage boxPicture(QWidget* box)
{
    return box->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(0, 0, 32, 32);
}

QImage tile(const QImage& sheet, int keyIndex, KeyboardModel::TileSet set)
{
    return sheet.copy(QRect(KeyboardModel::TileOrigin(keyIndex, set), QSize(32, 32)))
        .convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_Tmain2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void labelsAtLoad_data();
    void labelsAtLoad();
    void wholeThirtySecondRun();
    void exitEndsTheRunWithoutRecord_data();
    void exitEndsTheRunWithoutRecord();
    void typedPartStandsUnderItsCharacters();
    void keyboardLightsTheNextCharacter();
};

// Installed once before the first test, because the width and pixel checks depend on the font the
// windows get.
void tst_Tmain2::initTestCase()
{
    JapaneseFont::install();
}

// The numbers are cast to TimeModeValue. Unlimited is the one mode in which no timer may run.
void tst_Tmain2::labelsAtLoad_data()
{
    QTest::addColumn<int>("timeMode");
    QTest::addColumn<bool>("timerRuns");
    QTest::newRow("30 seconds") << 0 << true;
    QTest::newRow("one minute") << 1 << true;
    QTest::newRow("unlimited") << 2 << false;
}

void tst_Tmain2::labelsAtLoad()
{
    QFETCH(int, timeMode);
    QFETCH(bool, timerRuns);

    Fixture f;
    // Set before open(), since the test looks at the timer as soon as the window is up.
    f.state.TimeMode = static_cast<TimeModeValue>(timeMode);
    QPointer<Tmain2> window = f.open();

    QCOMPARE(window->windowTitle(), QStringLiteral("単語練習"));
    QCOMPARE(labelText(window, "Label11"), QStringLiteral("使用者:"));
    QCOMPARE(labelText(window, "Label12"), kUser);
    QCOMPARE(labelText(window, "Label9"), QStringLiteral("総打数:"));
    QCOMPARE(labelText(window, "Label7"), QStringLiteral("100"));
    QCOMPARE(labelText(window, "Label10"), QStringLiteral("総使用数:"));
    QCOMPARE(labelText(window, "Label8"), QStringLiteral("5"));
    QCOMPARE(labelText(window, "Label2"), QStringLiteral("Hit  =>"));
    QCOMPARE(labelText(window, "Label4"), QStringLiteral("0"));
    QCOMPARE(labelText(window, "Label3"), QStringLiteral("Miss =>"));
    QCOMPARE(labelText(window, "Label5"), QStringLiteral("0"));
    const QStringList words{QStringLiteral("Cat"), QStringLiteral("dog"), QStringLiteral("Q;\\9"),
                            QStringLiteral("wx,yz")};
    // The first word is drawn at random, so the test accepts whichever of the four is shown.
    QVERIFY2(words.contains(shownWord(window)), qPrintable(shownWord(window)));
    QCOMPARE(labelText(window, "Label13"), QString());
    QCOMPARE(window->isTimerRunning(), timerRuns);
    // Opening shows the busy state once and has to take it back.
    QCOMPARE(f.busy.busyCalls, 1);
    QVERIFY(!f.busy.busy);
    QCOMPARE(window->findChild<QPushButton*>(QStringLiteral("Command1"))->text(), QStringLiteral("EXIT"));

    // Both lines in one fixed-pitch font, the word white and the typed part green.
    const auto* word = window->findChild<QLabel*>(QStringLiteral("Label1"));
    const auto* typed = window->findChild<QLabel*>(QStringLiteral("Label13"));
    QCOMPARE(QFontInfo(word->font()).family(), QFontInfo(typed->font()).family());
    QCOMPARE(QFontInfo(word->font()).pixelSize(), QFontInfo(typed->font()).pixelSize());
    QVERIFY(QFontInfo(word->font()).family().contains(QStringLiteral("Gothic")));
    // What lines the two up: every character a word can hold, and the blank, is one pitch wide.
    const QFontMetrics metrics(word->font());
    for (QChar character : KeyboardModel::KeyLayout.toString() + QStringLiteral(" abcxyz"))
        QCOMPARE(metrics.horizontalAdvance(character), metrics.horizontalAdvance(u' '));
    // The editor warns of words longer than the line holds: the length it names is the line's.
    const qsizetype fits = WordListDocument::kWordLineCharacters;
    // The two checks pin the constant from both sides: that many of the letter W must fit the line
    // and one more must not.
    QVERIFY(metrics.horizontalAdvance(QString(fits, u'W')) <= word->contentsRect().width());
    QVERIFY(metrics.horizontalAdvance(QString(fits + 1, u'W')) > word->contentsRect().width());
    QCOMPARE(word->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(typed->palette().color(QPalette::WindowText), QColor(0x00, 0xFF, 0x00));

    QCOMPARE(TestSupport::childrenOutside(*window), QStringList());
    // The window was built on f.services, so it goes before f leaves scope.
    delete window;
}

void tst_Tmain2::wholeThirtySecondRun()
{
    Fixture f;
    f.state.TimeMode = TimeModeValue::Seconds30;
    QPointer<Tmain2> window = f.open();

    int hits = 0;
    // One word every second, a miss on the third: the typed part grows under the word, and a
    // finished word gives way to another with an empty typed part.
    for (int second = 1; second <= 10; ++second) {
        const QString word = shownWord(window);
        if (second == 3)
            QTest::keyClick(window, '1'); // no word starts with a digit
        // Stops before the last character, because that one finishes the word and replaces it.
        for (qsizetype i = 0; i < word.size() - 1; ++i) {
            typeText(window, word.mid(i, 1));
            // The typed part is filled with blanks to the word's length: after the first key of
            // Cat it is C and two blanks.
            QCOMPARE(labelText(window, "Label13"), word.left(i + 1) + QString(word.size() - i - 1, u' '));
        }
        typeText(window, word.right(1));
        hits += int(word.size());
        // The next word must differ from the one just finished, which takes a list of more than
        // one word.
        QVERIFY(shownWord(window) != word);
        QCOMPARE(labelText(window, "Label13"), QString());
        QCOMPARE(labelText(window, "Label4"), QString::number(hits));
        QCOMPARE(labelText(window, "Label7"), QString::number(100 + hits));
        f.monotonic.ms = second * 1000;
        window->onTimer1();
    }
    QCOMPARE(labelText(window, "Label5"), QStringLiteral("1"));

    for (int second = 11; second <= 30; ++second) {
        f.monotonic.ms = second * 1000;
        window->onTimer1();
    }
    QVERIFY(f.boxes.shown.isEmpty()); // the 30th second is not yet the end
    QVERIFY(f.navigator.shownWindows.isEmpty());

    // The 31st second is due when the next key comes: the run ends first and the key is dropped.
    f.monotonic.ms = 31000;
    // Types the character the window is waiting for; were it counted, the result box would show
    // one hit more than expected.
    typeText(window, shownWord(window).left(1));

    QCOMPARE(f.boxes.shown.size(), 2);
    const MessageBoxRequest& result = f.boxes.shown.at(0);
    QCOMPARE(result.text,
             QStringLiteral("ヒット : %1\r\nミス    : 1\r\nスコア : %2").arg(hits).arg(hits - 1));
    QCOMPARE(result.title, QStringLiteral("単語３０秒モード"));
    QCOMPARE(result.icon, BoxIcon::None);
    // Ten words of at least three characters give 30 hits or more, so with one miss the score is
    // at least 29 against the old best of 2.
    QCOMPARE(f.boxes.shown.at(1).text, QStringLiteral("記録更新しました！"));
    QCOMPARE(f.boxes.shown.at(1).title, QStringLiteral("単語３０秒モード"));
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::WordSetup});
    // The closed window is deleted from the event loop, so the test has to wait for it.
    QTRY_VERIFY(window.isNull());

    QCOMPARE(f.setting(kUser, QStringLiteral("TOTAL_HIT")), QString::number(100 + hits));
    QCOMPARE(f.setting(kUser, QStringLiteral("TOTAL_USE")), QStringLiteral("5"));
    QCOMPARE(f.setting(QStringLiteral("TANGO30:太郎"), QStringLiteral("3TAN")),
             QStringLiteral("%1,1,%2,24/03/05,09:07:03").arg(hits).arg(hits - 1));
    QCOMPARE(f.setting(QStringLiteral("TANGO30:太郎"), QStringLiteral("1TAN")),
             QStringLiteral("0,0,0,00/00/00,00:00:00"));
    QCOMPARE(f.setting(QStringLiteral("TANGO60:太郎"), QStringLiteral("3TAN")),
             QStringLiteral("0,0,0,00/00/00,00:00:00"));
    // Looks at the raw bytes, because reading through the settings object would not show whether
    // the file is still in code page 932.
    QVERIFY(TestSupport::readFile(f.state.SettingsPath)
                .contains(TestSupport::cp932(QStringLiteral("[TANGO30:太郎]"))));
}

// The second row has a score that would be a new record: even the shortest word gives 3 against
// the best of 2.
void tst_Tmain2::exitEndsTheRunWithoutRecord_data()
{
    QTest::addColumn<int>("timeMode");
    QTest::newRow("unlimited") << 2;
    QTest::newRow("30 seconds, ahead of the best score") << 0;
}

void tst_Tmain2::exitEndsTheRunWithoutRecord()
{
    QFETCH(int, timeMode);

    Fixture f;
    f.state.TimeMode = static_cast<TimeModeValue>(timeMode);
    QPointer<Tmain2> window = f.open();
    const QString word = shownWord(window);
    typeText(window, word);
    f.monotonic.ms = 10000;
    window->onTimer1();
    QVERIFY(f.boxes.shown.isEmpty());

    // Escape has to act like the EXIT button.
    QTest::keyClick(window, Qt::Key_Escape);

    const int hits = int(word.size());
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("単語練習 EXIT"));
    // The average is all hits divided by all uses, rounded down: after Cat it is 103 / 5 = 20.
    QCOMPARE(f.boxes.shown.first().text,
             QStringLiteral("ヒット　：　%1\r\nミス　　：　0\r\nスコア　：　%1\r\n\r\n平均　　：　%2")
                 .arg(hits)
                 .arg((100 + hits) / 5));
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::WordSetup});
    QTRY_VERIFY(window.isNull());
    QCOMPARE(f.setting(kUser, QStringLiteral("TOTAL_HIT")), QString::number(100 + hits));
    QCOMPARE(f.setting(kUser, QStringLiteral("TOTAL_USE")), QStringLiteral("5"));
    QCOMPARE(f.setting(QStringLiteral("TANGO30:太郎"), QStringLiteral("3TAN")),
             QStringLiteral("2,0,2,24/01/01,10:00:00"));
}

void tst_Tmain2::typedPartStandsUnderItsCharacters()
{
    Fixture f;
    f.state.TimeMode = TimeModeValue::Unlimited;
    QPointer<Tmain2> window = f.open();

    // Words come at random: type on until every word of the list has been checked.
    QSet<QString> checked;
    // The limit of 200 words makes the test fail instead of running forever if some word never
    // comes up.
    for (int words = 0; words < 200 && checked.size() < 4; ++words) {
        const QString word = shownWord(window);
        for (qsizetype i = 0; i < word.size() - 1; ++i) {
            typeText(window, word.mid(i, 1));
            QString why;
            QVERIFY2(typedPartStandsUnderTheWord(window, &why),
                     qPrintable(QStringLiteral("%1 after %2 characters: %3").arg(word).arg(i + 1).arg(why)));
        }
        checked.insert(word);
        typeText(window, word.right(1));
    }
    QCOMPARE(checked.size(), 4);
    delete window;
}

void tst_Tmain2::keyboardLightsTheNextCharacter()
{
    // A list of one lower-case word: its letters light their upper-case keys.
    Fixture f(QStringLiteral("dog\r\n"));
    f.state.TimeMode = TimeModeValue::Unlimited;
    QPointer<Tmain2> window = f.open();
    const QImage sheet = AssetImages(f.state.AppDir).image(AssetImages::Asset::TileSheet);
    QVERIFY2(!sheet.isNull(), "the shipped pictures come from KIBARIN_SOURCE_DIR");
    const KeyboardPanel& panel = window->keyboardPanel();
    // Key indices run one ahead of the box numbers, hence keyBox(keyD - 1) beside tile(sheet,
    // keyD).
    const int keyD = *KeyboardModel::KeyIndexOf(u'D');
    const int keyO = *KeyboardModel::KeyIndexOf(u'O');
    using KeyboardModel::TileSet;

    QTRY_COMPARE(boxPicture(panel.keyBox(keyD - 1)), tile(sheet, keyD, TileSet::Lit));
    QCOMPARE(boxPicture(panel.keyBox(keyO - 1)), tile(sheet, keyO, TileSet::Normal));
    QCOMPARE(f.state.FingerNo, *KeyboardModel::FingerOfCharacter(u'D'));

    // One key moves the light: O lights up, and D has to fall back to its normal tile.
    typeText(window, QStringLiteral("d"));
    QTRY_COMPARE(boxPicture(panel.keyBox(keyO - 1)), tile(sheet, keyO, TileSet::Lit));
    QCOMPARE(boxPicture(panel.keyBox(keyD - 1)), tile(sheet, keyD, TileSet::Normal));
    QCOMPARE(f.state.FingerNo, *KeyboardModel::FingerOfCharacter(u'O'));
    delete window;
}

QTEST_MAIN(tst_Tmain2)
#include "tst_Tmain2.moc"
