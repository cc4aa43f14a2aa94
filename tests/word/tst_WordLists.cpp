/*
 * Checks how LoadWordList turns one of nine word files into the slots of AppState::WordList, and
 * which status and last index it returns. Most tests write small files into a temporary folder,
 * load one list by its index and compare the slots with the expected words. Two rules run through
 * them: slots above the last loaded word keep their old text, and a load that finds no words
 * changes no slot and returns -1 as last index. The last test loads the shipped files instead and
 * is skipped when their folder is not given by the environment.
 */
#include "word/WordLists.h"

#include "app/AppState.h"
#include "support/CoreSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using namespace WordLists;

// Lets the enum be a column type for addColumn and QFETCH in listWithoutWordsIsNotLoaded.
Q_DECLARE_METATYPE(WordListStatus)

namespace {

// Every slot filled, so a test sees which slots a load wrote.
void fillWithOldWords(AppState& state)
{
    // Each old word carries its slot number, so a slot that was moved or overwritten can be told
    // from one left alone.
    for (int slot = 0; slot < kWordListSlots; ++slot)
        state.WordList[slot] = QStringLiteral("OLD") + QString::number(slot);
}

// Word n is "W" followed by n, so a count of 3 gives W0, W1 and W2. After a load slot n must hold
// Wn, which shows a lost or shifted word at once.
QByteArray numberedWords(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "W" + QByteArray::number(i) + "\r\n";
    return bytes;
}

} // namespace

class tst_WordLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachListReadsItsOwnFile_data();
    void eachListReadsItsOwnFile();
    void itemsBecomeWords_data();
    void itemsBecomeWords();
    void shorterListLeavesTheOldSlotsAbove();
    void atMost651WordsAreKept_data();
    void atMost651WordsAreKept();
    void listWithoutWordsIsNotLoaded_data();
    void listWithoutWordsIsNotLoaded();
    void everyShippedListLoads();
};

void tst_WordLists::eachListReadsItsOwnFile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("listName");

    // The names are written out again instead of being taken from Table, so a changed row in Table
    // makes the test fail.
    QTest::newRow("0") << 0 << QStringLiteral("tkiso.dat") << QStringLiteral("基礎英単語");
    QTest::newRow("1") << 1 << QStringLiteral("tbasic.dat") << QStringLiteral("ＢＡＳＩＣ");
    QTest::newRow("2") << 2 << QStringLiteral("tc.dat") << QStringLiteral("Ｃ言語");
    QTest::newRow("3") << 3 << QStringLiteral("tdos.dat") << QStringLiteral("ＭＳ－ＤＯＳ");
    QTest::newRow("4") << 4 << QStringLiteral("tcobol.dat") << QStringLiteral("ＣＯＢＯＬ");
    QTest::newRow("5") << 5 << QStringLiteral("tfort.dat") << QStringLiteral("ＦＯＲＴＲＡＮ");
    QTest::newRow("6") << 6 << QStringLiteral("tcasl.dat") << QStringLiteral("ＣＡＳＬ");
    QTest::newRow("7 with a half-width blank")
        << 7 << QStringLiteral("tvbasic.dat") << QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ");
    QTest::newRow("8") << 8 << QStringLiteral("ttango.dat") << QStringLiteral("登録単語");
}

void tst_WordLists::eachListReadsItsOwnFile()
{
    QFETCH(int, index);
    QFETCH(QString, fileName);
    QFETCH(QString, listName);

    QCOMPARE(Table.size(), 9u);
    // Callers use the list index as the position in Table, so both must agree for each row.
    QCOMPARE(Table[index].index, index);
    QCOMPARE(Table[index].fileName.toString(), fileName);
    QCOMPARE(Table[index].listName.toString(), listName);

    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    // All nine files exist and each holds its own number. Loading index 4 must give LIST4; any
    // other number means that the wrong file was read.
    for (const WordListFile& row : Table)
        TestSupport::writeFile(appDir + row.fileName.toString(),
                               "LIST" + QByteArray::number(row.index) + "\r\n");
    AppState state;
    const WordListLoad load = LoadWordList(appDir, index, state);
    QCOMPARE(load.status, WordListStatus::Loaded);
    QCOMPARE(load.lastIndex, 0);
    QCOMPARE(state.WordList[0], QStringLiteral("LIST") + QString::number(index));
}

void tst_WordLists::itemsBecomeWords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("words");

    // Each row needs at least one word that survives, because itemsBecomeWords expects the status
    // Loaded.
    QTest::newRow("empty line and leading blanks skipped")
        << QByteArray("APPLE\r\n\r\n  PEAR\r\n") << QStringList{u"APPLE"_s, u"PEAR"_s};
    QTest::newRow("two words on a line") << QByteArray("IF,THEN\r\n") << QStringList{u"IF"_s, u"THEN"_s};
    QTest::newRow("quoted comma belongs to the word")
        << QByteArray("\"A,B\"\r\nCAT\r\n") << QStringList{u"A,B"_s, u"CAT"_s};
    // The line has four items, A, nothing, B and nothing; the empty ones take no slot.
    QTest::newRow("nothing between two commas") << QByteArray("A,,B,\r\n") << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("trailing blanks dropped")
        << QByteArray("DOG  \r\nEND\t,GO\r\n") << QStringList{u"DOG"_s, u"END"_s, u"GO"_s};
    QTest::newRow("last line without a line end") << QByteArray("X\r\nY") << QStringList{u"X"_s, u"Y"_s};
    QTest::newRow("lines ended by LF alone") << QByteArray("X\nY\n") << QStringList{u"X"_s, u"Y"_s};
    QTest::newRow("letter case kept")
        << QByteArray("Cat\r\nprintf\r\n") << QStringList{u"Cat"_s, u"printf"_s};
    QTest::newRow("symbols of the keys")
        << QByteArray("C:\\DOS\r\n@[^]-;/.\r\n") << QStringList{u"C:\\DOS"_s, u"@[^]-;/."_s};
    // After the closing quote everything up to the next comma is dropped, so CD is lost and EF is
    // a word of its own.
    QTest::newRow("text after the closing quote ignored")
        << QByteArray("\"AB\"CD,EF\r\n") << QStringList{u"AB"_s, u"EF"_s};
    // The line end closes an open quote, so a forgotten quote cannot swallow the lines that
    // follow.
    QTest::newRow("quote without its end stops at the line end")
        << QByteArray("\"AB\r\nCD\r\n") << QStringList{u"AB"_s, u"CD"_s};
    QTest::newRow("open quote takes the rest of its line, commas too")
        << QByteArray("X,\"A,B\nC\r\n") << QStringList{u"X"_s, u"A,B"_s, u"C"_s};
    QTest::newRow("a quote on the next line opens an item of its own")
        << QByteArray("\"AB\r\n\"CD\",E\r\n") << QStringList{u"AB"_s, u"CD"_s, u"E"_s};
    QTest::newRow("full-width word skipped")
        << TestSupport::cp932(u"ＡＢＣ\r\nGOOD\r\n基礎\r\n"_s) << QStringList{u"GOOD"_s};
    // One letter that cannot be typed drops the whole word; it is not shortened to GOD.
    QTest::newRow("word with a full-width letter skipped")
        << TestSupport::cp932(u"GOＯD\r\nOK\r\n"_s) << QStringList{u"OK"_s};
    // Blanks are trimmed at the ends of an unquoted item, but one inside makes the item unusable.
    QTest::newRow("inner blank skipped") << QByteArray("END IF\r\nFOR\r\n") << QStringList{u"FOR"_s};
    QTest::newRow("shifted symbol skipped") << QByteArray("A!B\r\nA+B\r\nOK\r\n") << QStringList{u"OK"_s};
    // Blanks inside quotes belong to the word and are not trimmed, so " X" is skipped instead of
    // becoming X.
    QTest::newRow("quoted blanks skipped") << QByteArray("\"  \",\" X\",Y\r\n") << QStringList{u"Y"_s};
    QTest::newRow("byte that is no character skipped")
        << QByteArray("\xA0\r\nOK\r\n") << QStringList{u"OK"_s};
    // The mark stands on a last line without a line end and is skipped like any other item off the
    // keyboard.
    QTest::newRow("end-of-file mark skipped") << QByteArray("OK\r\n\x1A") << QStringList{u"OK"_s};
}

void tst_WordLists::itemsBecomeWords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, words);

    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    TestSupport::writeFile(appDir + u"tkiso.dat"_s, bytes);
    AppState state;
    fillWithOldWords(state);

    const WordListLoad load = LoadWordList(appDir, 0, state);

    QCOMPARE(load.status, WordListStatus::Loaded);
    // The last index is the number of words less one: three words give 2.
    QCOMPARE(load.lastIndex, words.size() - 1);
    const QStringList loaded(state.WordList.begin(), state.WordList.begin() + words.size());
    QCOMPARE(loaded, words);
    // The first slot above the loaded words must be untouched; after three words slot 3 still
    // holds OLD3.
    QCOMPARE(state.WordList[words.size()], QStringLiteral("OLD") + QString::number(words.size()));
}

void tst_WordLists::shorterListLeavesTheOldSlotsAbove()
{
    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    TestSupport::writeFile(appDir + u"tc.dat"_s, numberedWords(10));
    TestSupport::writeFile(appDir + u"tcasl.dat"_s, "LD\r\nST\r\nADD\r\n");
    AppState state;

    // The longer list goes first and fills slots 0 to 9, so the second load has something to leave
    // behind.
    QCOMPARE(LoadWordList(appDir, 2, state).lastIndex, 9);
    const WordListLoad load = LoadWordList(appDir, 6, state);

    QCOMPARE(load.status, WordListStatus::Loaded);
    QCOMPARE(load.lastIndex, 2);
    QCOMPARE(state.WordList[0], u"LD"_s);
    QCOMPARE(state.WordList[2], u"ADD"_s);
    // Three words overwrite slots 0 to 2, so W3 to W9 stay. Code that uses WordList must therefore
    // stop at lastIndex and not at the first empty slot.
    for (int slot = 3; slot <= 9; ++slot)
        QCOMPARE(state.WordList[slot], u"W"_s + QString::number(slot));
    // Neither load reached slot 10, so it is as empty as in a new AppState.
    QVERIFY(state.WordList[10].isEmpty());
}

void tst_WordLists::atMost651WordsAreKept_data()
{
    QTest::addColumn<int>("wordsInFile");

    QTest::newRow("exactly 651") << 651;
    // The last 49 words are dropped without an error, and the status is still Loaded.
    QTest::newRow("700") << 700;
}

void tst_WordLists::atMost651WordsAreKept()
{
    QFETCH(int, wordsInFile);

    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    TestSupport::writeFile(appDir + u"ttango.dat"_s, numberedWords(wordsInFile));
    AppState state;

    const WordListLoad load = LoadWordList(appDir, 8, state);

    QCOMPARE(load.status, WordListStatus::Loaded);
    QCOMPARE(load.lastIndex, 650);
    QCOMPARE(state.WordList[0], u"W0"_s);
    QCOMPARE(state.WordList[650], u"W650"_s);
}

void tst_WordLists::listWithoutWordsIsNotLoaded_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("bytes"); // not written when null
    QTest::addColumn<WordListStatus>("status");

    QTest::newRow("missing file") << 1 << QByteArray() << WordListStatus::Missing;
    // QByteArray("") is empty but not null, so the file is written with no bytes. The null value
    // in the row above means that no file is made.
    QTest::newRow("empty file") << 1 << QByteArray("") << WordListStatus::NoWords;
    // A pair of quotes with nothing between them counts as an empty item too.
    QTest::newRow("only empty items")
        << 1 << QByteArray("\r\n  \r\n,,\r\n\"\"\r\n") << WordListStatus::NoWords;
    QTest::newRow("no word on the keyboard")
        << 1 << TestSupport::cp932(u"ＢＡＳＩＣ\r\nA B\r\n!?\r\n"_s) << WordListStatus::NoWords;
    // The table ends at index 8, so 9 is the first index past it. It gives the same status as a
    // file that is not there.
    QTest::newRow("no such list") << 9 << QByteArray() << WordListStatus::Missing;
    QTest::newRow("negative list index") << -1 << QByteArray() << WordListStatus::Missing;
}

void tst_WordLists::listWithoutWordsIsNotLoaded()
{
    QFETCH(int, index);
    QFETCH(QByteArray, bytes);
    QFETCH(WordListStatus, status);

    QTemporaryDir dir;
    const QString appDir = dir.path() + u'/';
    if (!bytes.isNull())
        TestSupport::writeFile(appDir + u"tbasic.dat"_s, bytes);
    AppState state;
    fillWithOldWords(state);
    // A copy of all slots, so that a single changed one is noticed after the load.
    const auto before = state.WordList;

    const WordListLoad load = LoadWordList(appDir, index, state);

    QCOMPARE(load.status, status);
    QCOMPARE(load.lastIndex, -1);
    QVERIFY(state.WordList == before);
}

void tst_WordLists::everyShippedListLoads()
{
    const QString sourceDir = qEnvironmentVariable("KIBARIN_SOURCE_DIR");
    if (sourceDir.isEmpty())
        QSKIP("KIBARIN_SOURCE_DIR is not set");
    AppState state;
    // One state takes all the lists in turn, each load writing over the one before, so only the
    // status and the range of the last index are checked.
    for (const WordListFile& row : Table) {
        const WordListLoad load = LoadWordList(sourceDir + u"/data/"_s, row.index, state);
        QVERIFY2(load.status == WordListStatus::Loaded, qPrintable(row.fileName.toString()));
        QVERIFY(load.lastIndex >= 0 && load.lastIndex < kWordListSlots);
    }
}

QTEST_GUILESS_MAIN(tst_WordLists)
#include "tst_WordLists.moc"
