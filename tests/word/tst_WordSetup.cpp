/*
 * Checks WordSetup::Start, which takes the chosen list name and the time mode text and prepares
 * AppState for a word drill. A confirmed start loads the words and sets the course number, the
 * first and last key and the time mode. When no list matches the name, or its file gives no words,
 * Start shows one warning box and leaves these values as they were. The tests therefore fill the
 * state with values of an earlier run, call Start with a FakeMessageBoxes that records the boxes,
 * and compare both afterwards.
 */
#include "word/WordSetup.h"

#include "app/AppState.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A state as an earlier run left it, so a test sees what a start changed.
void setEarlierRun(AppState& state)
{
    // 14 and 25 differ from the 0 and 2 that a start with three words sets, so both a missing
    // write and an unwanted one show up.
    state.FirstKey = 14;
    state.LastKey = 25;
    state.CourseNo = 1;
    state.TimeMode = TimeModeValue::Minute;
    // Five slots are enough here: the test list fills slots 0 to 2 and slot 3 is checked for its
    // old word.
    for (int slot = 0; slot < 5; ++slot)
        state.WordList[slot] = QStringLiteral("OLD") + QString::number(slot);
}

// A temporary folder for word files, deleted with its contents when the object goes out of scope,
// so it must outlive the call to Start.
struct Folder
{
    QTemporaryDir dir;
    // The path ends with a slash because file names are appended to it directly.
    QString appDir() const { return dir.path() + u'/'; }
    void write(const QString& fileName, const QString& text) const
    {
        // The text is stored as CP932, the encoding in which the tests give the loader Japanese
        // words.
        TestSupport::writeFile(appDir() + fileName, TestSupport::cp932(text));
    }
};

} // namespace

class tst_WordSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listNameLoadsItsFile_data();
    void listNameLoadsItsFile();
    void timeModeText_data();
    void timeModeText();
    void nothingChosenWarns_data();
    void nothingChosenWarns();
    void unusableListStartsNothing_data();
    void unusableListStartsNothing();
    void usersOwnListFromTheDataFolder_data();
    void usersOwnListFromTheDataFolder();
};

void tst_WordSetup::listNameLoadsItsFile_data()
{
    // The course number expected in each row equals the index of the list in WordLists::Table,
    // from 0 for tkiso.dat to 8 for ttango.dat.
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("course");

    QTest::newRow("basic English") << QStringLiteral("基礎英単語") << QStringLiteral("tkiso.dat") << 0;
    QTest::newRow("BASIC") << QStringLiteral("ＢＡＳＩＣ") << QStringLiteral("tbasic.dat") << 1;
    QTest::newRow("C") << QStringLiteral("Ｃ言語") << QStringLiteral("tc.dat") << 2;
    QTest::newRow("disk operating system")
        << QStringLiteral("ＭＳ－ＤＯＳ") << QStringLiteral("tdos.dat") << 3;
    QTest::newRow("COBOL") << QStringLiteral("ＣＯＢＯＬ") << QStringLiteral("tcobol.dat") << 4;
    QTest::newRow("FORTRAN") << QStringLiteral("ＦＯＲＴＲＡＮ") << QStringLiteral("tfort.dat") << 5;
    QTest::newRow("assembler") << QStringLiteral("ＣＡＳＬ") << QStringLiteral("tcasl.dat") << 6;
    QTest::newRow("event-driven BASIC, half-width blank")
        << QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ") << QStringLiteral("tvbasic.dat") << 7;
    QTest::newRow("registered words") << QStringLiteral("登録単語") << QStringLiteral("ttango.dat") << 8;
}

void tst_WordSetup::listNameLoadsItsFile()
{
    QFETCH(QString, listName);
    QFETCH(QString, fileName);
    QFETCH(int, course);

    // Only the chosen list's file exists: a start that read any other would fail.
    Folder folder;
    // The blank line is skipped, the leading blanks are trimmed and the comma separates two words,
    // which leaves Apple, pear and PLUM.
    folder.write(fileName, QStringLiteral("Apple\r\n\r\n  pear,PLUM\r\n"));
    AppState state;
    setEarlierRun(state);
    state.AppDir = folder.appDir();
    FakeMessageBoxes boxes;
    WordSetup setup(state, boxes);

    QCOMPARE(setup.Start(listName, QStringLiteral("無制限")), WordSetupOutcome::Confirmed);
    QVERIFY(boxes.shown.isEmpty());
    QCOMPARE(state.CourseNo, course);
    QCOMPARE(state.FirstKey, 0);
    // LastKey is the index of the last word, so three words give 2.
    QCOMPARE(state.LastKey, 2);
    QCOMPARE(state.TimeMode, TimeModeValue::Unlimited);
    QCOMPARE(state.WordList[0], QStringLiteral("Apple"));
    QCOMPARE(state.WordList[1], QStringLiteral("pear"));
    QCOMPARE(state.WordList[2], QStringLiteral("PLUM"));
    QCOMPARE(state.WordList[3], QStringLiteral("OLD3")); // above the last word: left alone
}

void tst_WordSetup::timeModeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("previousMode");
    QTest::addColumn<int>("mode");

    // In the first three rows the previous mode differs from the expected one, so the test fails
    // if Start does not set it.
    QTest::newRow("30 seconds") << QStringLiteral("３０秒モード") << 2 << 0;
    QTest::newRow("one minute") << QStringLiteral("１分モード") << 0 << 1;
    QTest::newRow("unlimited") << QStringLiteral("無制限") << 0 << 2;
    // The text must match exactly. One extra letter makes it unknown, and an unknown text keeps
    // the previous mode without stopping the start.
    QTest::newRow("edited text keeps one minute") << QStringLiteral("１分モードx") << 1 << 1;
    // The digits of the known text are full-width, so the half-width 30 does not match and mode 2
    // stays.
    QTest::newRow("half-width digits keep unlimited") << QStringLiteral("30秒モード") << 2 << 2;
    QTest::newRow("empty text keeps 30 seconds") << QString() << 0 << 0;
}

void tst_WordSetup::timeModeText()
{
    QFETCH(QString, text);
    QFETCH(int, previousMode);
    QFETCH(int, mode);

    Folder folder;
    // One usable word is enough for a confirmed start, so these rows depend on the time mode text
    // alone.
    folder.write(QStringLiteral("tc.dat"), QStringLiteral("int\r\n"));
    AppState state;
    state.AppDir = folder.appDir();
    state.TimeMode = static_cast<TimeModeValue>(previousMode);
    FakeMessageBoxes boxes;
    WordSetup setup(state, boxes);
    QCOMPARE(setup.Start(QStringLiteral("Ｃ言語"), text), WordSetupOutcome::Confirmed);
    QCOMPARE(state.TimeMode, static_cast<TimeModeValue>(mode));
}

void tst_WordSetup::nothingChosenWarns_data()
{
    QTest::addColumn<QString>("selected");
    QTest::newRow("nothing selected") << QString();
    // The list name is ＢＡＳＩＣ in full-width letters; the half-width spelling matches no list and is
    // treated like an empty selection.
    QTest::newRow("text of no list") << QStringLiteral("BASIC");
}

void tst_WordSetup::nothingChosenWarns()
{
    QFETCH(QString, selected);

    // The folder stays empty, yet the outcome must be NoListChosen: the name is matched before a
    // missing file could be reported.
    Folder folder;
    AppState state;
    setEarlierRun(state);
    state.AppDir = folder.appDir();
    FakeMessageBoxes boxes;
    WordSetup setup(state, boxes);
    QCOMPARE(setup.Start(selected, QStringLiteral("無制限")), WordSetupOutcome::NoListChosen);

    QCOMPARE(boxes.shown.size(), 1);
    const MessageBoxRequest& box = boxes.shown.first();
    QCOMPARE(box.text, QStringLiteral("練習したい単語を\r\n選んでください"));
    QCOMPARE(box.title, QStringLiteral("単語練習"));
    QCOMPARE(box.icon, BoxIcon::Warning);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    QCOMPARE(state.FirstKey, 14);
    QCOMPARE(state.LastKey, 25);
    QCOMPARE(state.CourseNo, 1);
    // The text passed to Start was a valid one for Unlimited, so the old mode shows that the time
    // mode is not taken over when no list is chosen.
    QCOMPARE(state.TimeMode, TimeModeValue::Minute);
}

void tst_WordSetup::unusableListStartsNothing_data()
{
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // Both messages end with the bare file name on a line of its own, without the folder.
    const QString missing = QStringLiteral("単語ファイルが見つかりません\r\nttango.dat");
    const QString noWords = QStringLiteral("単語ファイルに練習できる単語がありません\r\nttango.dat");
    QTest::newRow("missing file") << false << QByteArray() << missing;
    // The exists column decides whether a file is written, so the same empty bytes stand for no
    // file in the row above and for an empty file here.
    QTest::newRow("empty file") << true << QByteArray() << noWords;
    QTest::newRow("only empty lines and commas") << true << QByteArray("\r\n  \r\n,,\r\n") << noWords;
    // The first word is full-width, the second has a blank inside and the third has shifted
    // symbols, so none is kept.
    QTest::newRow("only words no key types")
        << true << TestSupport::cp932(QStringLiteral("単語\r\nA B\r\n!?\r\n")) << noWords;
}

void tst_WordSetup::unusableListStartsNothing()
{
    QFETCH(bool, exists);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);

    Folder folder;
    if (exists)
        TestSupport::writeFile(folder.appDir() + QStringLiteral("ttango.dat"), bytes);
    AppState state;
    setEarlierRun(state);
    state.FirstKey = 3; // not 0, so a start that set it is seen
    state.AppDir = folder.appDir();
    FakeMessageBoxes boxes;
    WordSetup setup(state, boxes);
    QCOMPARE(setup.Start(QStringLiteral("登録単語"), QStringLiteral("無制限")),
             WordSetupOutcome::ListNotUsable);

    // Exactly one box may appear, whichever of the two reasons applies.
    QCOMPARE(boxes.shown.size(), 1);
    const MessageBoxRequest& box = boxes.shown.first();
    QCOMPARE(box.text, message);
    QCOMPARE(box.title, QStringLiteral("単語練習"));
    QCOMPARE(box.icon, BoxIcon::Warning);
    QCOMPARE(state.FirstKey, 3);
    QCOMPARE(state.LastKey, 25);
    QCOMPARE(state.CourseNo, 1);
    QCOMPARE(state.TimeMode, TimeModeValue::Minute);
    // The slots keep their old words as well, so a failed start leaves the earlier list in place.
    QCOMPARE(state.WordList[0], QStringLiteral("OLD0"));
}

void tst_WordSetup::usersOwnListFromTheDataFolder_data()
{
    QTest::addColumn<QString>("listName");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("copyInDataFolder");
    QTest::addColumn<QString>("firstWord");
    QTest::newRow("registered words, the user's copy")
        << QStringLiteral("登録単語") << QStringLiteral("ttango.dat") << true << QStringLiteral("MINE");
    // Without a copy in DataDir, Start falls back to the file in AppDir and shows no missing file
    // warning.
    QTest::newRow("registered words, no copy of the user's")
        << QStringLiteral("登録単語") << QStringLiteral("ttango.dat") << false << QStringLiteral("SHIPPED");
    // The data folder holds a tc.dat with MINE, but the copy in AppDir must win: DataDir counts
    // for the registered words and not for this list.
    QTest::newRow("another list is always the program's")
        << QStringLiteral("Ｃ言語") << QStringLiteral("tc.dat") << true << QStringLiteral("SHIPPED");
}

void tst_WordSetup::usersOwnListFromTheDataFolder()
{
    QFETCH(QString, listName);
    QFETCH(QString, fileName);
    QFETCH(bool, copyInDataFolder);
    QFETCH(QString, firstWord);
    // Two separate folders hold files of the same name with different words, so the first loaded
    // word tells which folder was read.
    Folder program;
    Folder data;
    program.write(fileName, QStringLiteral("SHIPPED\r\n"));
    if (copyInDataFolder)
        data.write(fileName, QStringLiteral("MINE\r\n"));
    AppState state;
    state.AppDir = program.appDir();
    state.DataDir = data.appDir();
    FakeMessageBoxes boxes;

    QCOMPARE(WordSetup(state, boxes).Start(listName, QStringLiteral("無制限")), WordSetupOutcome::Confirmed);
    QCOMPARE(state.WordList[0], firstWord);
}

QTEST_GUILESS_MAIN(tst_WordSetup)
#include "tst_WordSetup.moc"
