// The nine word lists shipped in data/: their bytes as the word drill reads them.
#include "app/AppState.h"
#include "practice/KeyboardModel.h"
#include "word/WordLists.h"

#include "support/CoreSupport.h"

#include <QByteArrayList>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A shipped list may hold at most this many words, because LoadWordList keeps 651 of them, in
// slots 0 to 650, and drops the rest.
constexpr qsizetype kMaxWords = 651;

// Words of one line: a quoted item is one word without its quotes, otherwise commas separate
// words and empty items are skipped.
QByteArrayList wordsOfLine(const QByteArray& line)
{
    // For "A,B" with its quotes the closing quote is at position 4, so mid(1, 3) gives A,B. Two
    // quotes with nothing between give an empty word, which the caller reports as an empty quoted
    // word.
    if (line.startsWith('"')) {
        return {line.mid(1, line.indexOf('"', 1) - 1)};
    }
    QByteArrayList words;
    for (const QByteArray& item : line.split(',')) {
        if (!item.isEmpty()) {
            words.append(item);
        }
    }
    return words;
}

bool onKeyboard(char byte)
{
    // Small letters are looked up by their capital, so a word such as int is checked as I, N, T.
    const char upper = (byte >= 'a' && byte <= 'z') ? char(byte - 'a' + 'A') : byte;
    return KeyboardModel::KeyLayout.contains(QChar::fromLatin1(upper));
}

} // namespace

class tst_WordListFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listIsReadableByTheDrill_data();
    void listIsReadableByTheDrill();
    void listLoadsOneWordPerLine_data();
    void listLoadsOneWordPerLine();
};

void tst_WordListFiles::listIsReadableByTheDrill_data()
{
    QTest::addColumn<QString>("fileName");
    for (const char* name : {"tkiso.dat", "tbasic.dat", "tc.dat", "tdos.dat", "tcobol.dat", "tfort.dat",
                             "tcasl.dat", "tvbasic.dat", "ttango.dat"}) {
        QTest::newRow(name) << QString::fromLatin1(name);
    }
}

void tst_WordListFiles::listIsReadableByTheDrill()
{
    QFETCH(QString, fileName);
    const QString sourceDir = qEnvironmentVariable("KIBARIN_SOURCE_DIR");
    QVERIFY2(!sourceDir.isEmpty(), "KIBARIN_SOURCE_DIR is not set");
    const QByteArray bytes = TestSupport::readFile(sourceDir + u"/data/"_s + fileName);

    QVERIFY2(!bytes.isEmpty(), "missing or empty file");
    // This must hold before the split: A CR LF B CR LF splits into "A\r", "B\r" and an empty
    // piece, and removeLast may drop that last piece only because it is empty.
    QVERIFY2(bytes.endsWith("\r\n"), "the last line must end with CR LF");
    QByteArrayList lines = bytes.split('\n');
    lines.removeLast(); // empty rest after the final LF

    QByteArrayList words;
    for (QByteArray line : lines) {
        QVERIFY2(line.endsWith('\r'), qPrintable(u"line without CR LF: "_s + QString::fromLatin1(line)));
        // With the line's own CR gone, a CR found by the next check lies inside the text.
        line.chop(1);
        QVERIFY2(!line.contains('\r'), qPrintable(u"stray CR in: "_s + QString::fromLatin1(line)));
        QVERIFY2(!line.isEmpty(), "blank line");
        words += wordsOfLine(line);
    }

    QVERIFY(!words.isEmpty());
    QVERIFY2(words.size() <= kMaxWords, qPrintable(QString::number(words.size()) + u" words"_s));
    // Words are compared byte by byte, so Cat and cat count as two different words.
    QSet<QByteArray> seen;
    for (const QByteArray& word : std::as_const(words)) {
        const QString shown = QString::fromLatin1(word);
        QVERIFY2(!word.isEmpty(), "empty quoted word");
        for (const char byte : word) {
            QVERIFY2(onKeyboard(byte), qPrintable(u"off the keyboard: "_s + shown));
        }
        QVERIFY2(!seen.contains(word), qPrintable(u"repeated: "_s + shown));
        seen.insert(word);
    }
}

void tst_WordListFiles::listLoadsOneWordPerLine_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("words");
    // Indexed by the row's list index, so tc.dat with index 2 has 256 words. Adding or removing a
    // word in a shipped file means changing its count here, and a new table row needs its own
    // entry.
    const int counts[] = {576, 161, 256, 200, 287, 186, 56, 436, 34};
    for (const WordLists::WordListFile& row : WordLists::Table)
        QTest::newRow(row.fileName.toLatin1().constData()) << row.index << counts[row.index];
}

// Every line of a shipped list is one word, a quoted one without its quotes; the drill loads
// exactly those words in file order.
void tst_WordListFiles::listLoadsOneWordPerLine()
{
    QFETCH(int, index);
    QFETCH(int, words);
    const QString dataDir = qEnvironmentVariable("KIBARIN_SOURCE_DIR") + u"/data/"_s;
    const QByteArray bytes = TestSupport::readFile(dataDir + WordLists::Table[index].fileName.toString());
    QByteArrayList lines = bytes.split('\n');
    lines.removeLast();
    QStringList expected;
    for (const QByteArray& line : std::as_const(lines)) {
        // The split at LF leaves the CR at the end of each line, and chopped(1) takes it off.
        const QByteArray item = line.chopped(1);
        // An item of 5 bytes such as "A,B" gives the 3 bytes between its quotes. Commas are not
        // split here, so an unquoted line with a comma would differ from what the loader makes of
        // it.
        expected.append(QString::fromLatin1(item.startsWith('"') ? item.sliced(1, item.size() - 2) : item));
    }
    QCOMPARE(expected.size(), words);

    AppState state;
    const WordLists::WordListLoad load = WordLists::LoadWordList(dataDir, index, state);
    QCOMPARE(load.status, WordLists::WordListStatus::Loaded);
    QCOMPARE(load.lastIndex, words - 1);
    // WordList has a fixed number of slots, so only the first words of them are compared; the
    // count and last index were checked just before.
    const QStringList loaded(state.WordList.cbegin(), state.WordList.cbegin() + words);
    QCOMPARE(loaded, expected);
}

QTEST_GUILESS_MAIN(tst_WordListFiles)
#include "tst_WordListFiles.moc"
