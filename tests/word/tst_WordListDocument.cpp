/*
 * Checks how a word list is vetted, saved, read back and imported, with the program's folder and
 * the user's data folder played by two subfolders of a temporary folder made anew for each run.
 * Saved lists are compared as raw bytes and then read back, both through the loader the word drill
 * uses and through the document's own reader, so the writer and the readers are held to the same
 * format. Tables of cases come from the slots ending in _data, and the slot of the same name
 * fetches one row per run. Rows are counted from 0, and a list is full at 651 words.
 */
#include "word/WordListDocument.h"

#include "app/AppState.h"
#include "support/CoreSupport.h"
#include "word/WordLists.h"
#include "word/WordSetup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Gives w0, w1 and so on up to count - 1. The words are distinct and made of plain keys, so a list
// of them can only be turned down for its length.
QStringList numberedWords(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words.append(u"w"_s + QString::number(i));
    return words;
}

// What the word drill reads from the folder's ttango.dat.
QStringList drillWords(const QString& folder)
{
    // A fresh state for each call, so words from an earlier load cannot pass for words of this
    // one.
    AppState state;
    const WordLists::WordListLoad load = WordLists::LoadWordList(folder, WordLists::kRegisteredList, state);
    // A failed load comes back as a one-word list that no test expects, so the comparison in the
    // caller fails and shows the reason.
    if (load.status != WordLists::WordListStatus::Loaded)
        return {u"<not loaded>"_s};
    // lastIndex is the index of the last word loaded, not a count, hence the + 1: three words give
    // lastIndex 2 and the range covers 0 to 2.
    return QStringList(state.WordList.begin(), state.WordList.begin() + load.lastIndex + 1);
}

} // namespace

class tst_WordListDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test slot, and again before each row of a table, so no row
    // sees files left by the one before.
    void init();

    void entryIsChecked_data();
    void entryIsChecked();
    void refusalNamesTheCharacters();
    void yenSignIsTheYenKey();
    void longWordsAreToldTheLengthThatFits();
    void rowsReadFromAFileAreCheckedAsTheyStand();

    void savedWordsReadBackByTheDrill_data();
    void savedWordsReadBackByTheDrill();
    void fileLineQuotesWhatTheLoaderWouldSplitOrTrim_data();
    void fileLineQuotesWhatTheLoaderWouldSplitOrTrim();
    void unsavableListIsNotWritten_data();
    void unsavableListIsNotWritten();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();

    void programListIsKeptAsideBeforeItsFirstReplacement();
    void nextWordDrillUsesTheDataFolderCopy();

    void importedTextSplitsByFormat_data();
    void importedTextSplitsByFormat();
    void importedBytesDecode_data();
    void importedBytesDecode();
    void importIsCheckedInOrder();

private:
    // Owns the folder on disk. Assigning a new one in init() deletes the former folder with what
    // is in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Both paths end in a slash, because the tests append file names to them directly.
    QString m_appDir;
    QString m_dataDir;
};

void tst_WordListDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // A QVERIFY that fails here keeps the test slot from running, so no test works on paths that
    // do not exist.
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(u"program"_s));
    QVERIFY(QDir(m_dir->path()).mkpath(u"data"_s));
    m_appDir = m_dir->filePath(u"program"_s) + u'/';
    m_dataDir = m_dir->filePath(u"data"_s) + u'/';
}

void tst_WordListDocument::entryIsChecked_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("entry");
    // -1 means the entry is added as a new word; any other value is the row, from 0, whose word it
    // replaces.
    QTest::addColumn<int>("replacingRow");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("word");
    // The characters that cannot be typed in the drill, each listed once in the order they first
    // appear.
    QTest::addColumn<QStringList>("lacking");
    QTest::addColumn<int>("where"); // first lacking character, or the other row of a duplicate

    // dog is row 0 and Cat is row 1; the duplicate cases below rely on these positions.
    const QStringList some{u"dog"_s, u"Cat"_s};
    const auto none = int(WordProblem::None);
    const auto notOnKeyboard = int(WordProblem::NotOnKeyboard);
    QTest::newRow("word of keys") << some << u"e-mail"_s << -1 << none << u"e-mail"_s << QStringList() << -1;
    QTest::newRow("lower and upper case alike")
        << some << u"aZ"_s << -1 << none << u"aZ"_s << QStringList() << -1;
    QTest::newRow("blanks around dropped as the loader drops them")
        << some << u" \t fish \t"_s << -1 << none << u"fish"_s << QStringList() << -1;
    QTest::newRow("comma and backslash are keys")
        << some << u"C:\\,"_s << -1 << none << u"C:\\,"_s << QStringList() << -1;
    QTest::newRow("empty") << some << QString() << -1 << int(WordProblem::Empty) << QString() << QStringList()
                           << -1;
    QTest::newRow("blanks only") << some << u" \t "_s << -1 << int(WordProblem::Empty) << QString()
                                 << QStringList() << -1;
    QTest::newRow("kana") << some << u"aかなa"_s << -1 << notOnKeyboard << u"aかなa"_s
                          << QStringList{u"か"_s, u"な"_s} << 1;
    QTest::newRow("blank inside") << some << u"ice cream"_s << -1 << notOnKeyboard << u"ice cream"_s
                                  << QStringList{u" "_s} << 3;
    // The quote occurs at 3 and again at the end but is listed once. The position given is that of
    // the first.
    QTest::newRow("quote") << some << u"say\"hi\""_s << -1 << notOnKeyboard << u"say\"hi\""_s
                           << QStringList{u"\""_s} << 3;
    QTest::newRow("full-width letter")
        << some << u"ＡB"_s << -1 << notOnKeyboard << u"ＡB"_s << QStringList{u"Ａ"_s} << 0;
    // Capital letters pass although they need Shift as well; a symbol reached with Shift does not.
    QTest::newRow("shifted symbol") << some << u"a!"_s << -1 << notOnKeyboard << u"a!"_s
                                    << QStringList{u"!"_s} << 1;
    // Characters as the learner sees them: one outside the basic plane, a letter with a combining mark.
    QTest::newRow("emoji") << some << u"a😀😀b"_s << -1 << notOnKeyboard << u"a😀😀b"_s << QStringList{u"😀"_s}
                           << 1;
    // The e alone would be a key, but with its mark it counts as one character, so both code units
    // are reported together, from position 1.
    QTest::newRow("combining mark") << some << u"xe\u0301"_s << -1 << notOnKeyboard << u"xe\u0301"_s
                                    << QStringList{u"e\u0301"_s} << 1;
    // The blank is dropped before the comparison, so the entry matches row 1.
    QTest::newRow("duplicate pointed out")
        << some << u" Cat"_s << -1 << int(WordProblem::Duplicate) << u"Cat"_s << QStringList() << 1;
    QTest::newRow("another case is another word")
        << some << u"cat"_s << -1 << none << u"cat"_s << QStringList() << -1;
    // Row 1 is the one being replaced and is left out of the search for duplicates; otherwise
    // confirming an unchanged word would report itself.
    QTest::newRow("an edit may keep its own word")
        << some << u"Cat"_s << 1 << none << u"Cat"_s << QStringList() << -1;
    QTest::newRow("an edit onto another row's word")
        << some << u"dog"_s << 1 << int(WordProblem::Duplicate) << u"dog"_s << QStringList() << 0;
    // 651 words fill rows 0 to 650, so a new word would be the 652nd.
    QTest::newRow("a full list takes no more")
        << numberedWords(651) << u"new"_s << -1 << int(WordProblem::TooMany) << u"new"_s << QStringList()
        << -1;
    // Replacing row 650 leaves the count at 651, so the limit does not apply.
    QTest::newRow("a full list can be edited")
        << numberedWords(651) << u"new"_s << 650 << none << u"new"_s << QStringList() << -1;
    QTest::newRow("one below full takes one")
        << numberedWords(650) << u"new"_s << -1 << none << u"new"_s << QStringList() << -1;
}

void tst_WordListDocument::entryIsChecked()
{
    QFETCH(QStringList, words);
    QFETCH(QString, entry);
    QFETCH(int, replacingRow);
    QFETCH(int, problem);
    QFETCH(QString, word);
    QFETCH(QStringList, lacking);
    QFETCH(int, where);

    const WordCheck check = WordListDocument::check(words, entry, replacingRow);

    QCOMPARE(int(check.problem), problem);
    QCOMPARE(check.word, word);
    QCOMPARE(check.lacking, lacking);
    // The column holds two kinds of position, and the problem found decides which field it is
    // compared with. For a word without a problem firstLacking stays -1.
    if (check.problem == WordProblem::Duplicate)
        QCOMPARE(check.otherRow, where);
    else
        QCOMPARE(check.firstLacking, where);
    // A duplicate is pointed out but not refused: the user may still take it, as the import does.
    QCOMPARE(check.refused(), problem != int(WordProblem::None) && problem != int(WordProblem::Duplicate));
}

void tst_WordListDocument::refusalNamesTheCharacters()
{
    // Without a row the entry counts as a new word. The a is a key and goes unnamed, the second あ
    // is not repeated, and the two kinds of blank are given by name since they could not be seen
    // between the brackets.
    const WordCheck check = WordListDocument::check({}, u"あ a\u3000あ"_s);
    QCOMPARE(WordListDocument::message(check),
             u"「あ」「空白」「全角空白」は単語練習で出題できない文字です"_s);
    // A line of a file that is no word list names a few and says there are more.
    QCOMPARE(WordListDocument::message(WordListDocument::check({}, u"aあいうえおかき"_s)),
             u"「あ」「い」「う」「え」「お」などは単語練習で出題できない文字です"_s);
    // The message counts from 1, so otherRow 0 is shown as 1 番目.
    QCOMPARE(WordListDocument::message(WordListDocument::check({u"x"_s}, u"x"_s)),
             u"「x」は 1 番目にもあります"_s);
    QCOMPARE(WordListDocument::message(WordListDocument::check(numberedWords(651), u"y"_s)),
             u"登録できる単語は 651 語までです"_s);
}

void tst_WordListDocument::yenSignIsTheYenKey()
{
    // Some layouts give the yen key as U+00A5; the drill takes it as the key's backslash.
    const WordCheck typed = WordListDocument::check({}, u" C:¥tmp "_s);
    QCOMPARE(typed.problem, WordProblem::None);
    QCOMPARE(typed.word, u"C:\\tmp"_s);
    // Imported text goes through the same replacement, so a yen sign in a file and one typed by
    // hand give the same word.
    QCOMPARE(WordListDocument::entriesOf(u"¥100\n"_s, WordListDocument::ImportFormat::OneWordPerLine),
             QStringList{u"\\100"_s});
    // The hex escape ends at the t, which is no hex digit, so the expected bytes hold a single
    // backslash. The word goes into the file as that byte, with CR LF after it.
    QCOMPARE(WordListDocument::fileBytes({typed.word}).value(), QByteArray("C:\x5Ctmp\r\n"));
}

void tst_WordListDocument::longWordsAreToldTheLengthThatFits()
{
    // 39 characters still fit, so there is no note; the 40th brings one. The note is only advice
    // and is no part of check().
    QVERIFY(WordListDocument::lengthNote(QString(39, u'w')).isEmpty());
    QCOMPARE(WordListDocument::lengthNote(QString(40, u'w')),
             u"40 文字の単語です。単語練習の行に収まるのは 39 文字までで、長い単語は中ほどしか見えません"_s);
    // 39 characters outside the basic plane are 78 units of UTF-16, and 39 characters still.
    QString wide;
    for (int i = 0; i < 39; ++i)
        wide += u"😀"_s;
    QVERIFY(WordListDocument::lengthNote(wide).isEmpty());
    QVERIFY(WordListDocument::lengthNote(wide + u"😀"_s).startsWith(u"40 文字の単語です"_s));
    // Line ends are fine in a text, but a zero byte marks the data as something else. The length 3
    // is passed because QByteArray would otherwise stop at the zero.
    QVERIFY(WordListDocument::isText("a\r\nb\r\n"));
    QVERIFY(!WordListDocument::isText(QByteArray("a\0b", 3)));
}

void tst_WordListDocument::rowsReadFromAFileAreCheckedAsTheyStand()
{
    // A quoted item keeps its blanks, which the drill would skip it for.
    TestSupport::writeFile(m_dataDir + u"ttango.dat"_s, "\" pad\"\r\nok\r\nok\r\n");
    const WordListDocument::FileRead read = WordListDocument::read(m_dataDir + u"ttango.dat"_s);
    QCOMPARE(int(read.status), int(WordListDocument::FileStatus::Read));
    // Reading neither trims nor drops anything here: the blank inside the quotes and the repeated
    // word both survive, so the user can be shown what the file really holds.
    QCOMPARE(read.words, (QStringList{u" pad"_s, u"ok"_s, u"ok"_s}));

    // Unlike check() on a typed entry, checkRows() does not trim. Trimmed, the first row would be
    // the harmless word pad; as it stands, its blank is reported.
    const QList<WordCheck> checks = WordListDocument::checkRows(read.words);
    QCOMPARE(int(checks[0].problem), int(WordProblem::NotOnKeyboard));
    QCOMPARE(checks[0].lacking, QStringList{u" "_s});
    // Both of two equal words point at the other.
    QCOMPARE(int(checks[1].problem), int(WordProblem::Duplicate));
    QCOMPARE(checks[1].otherRow, 2);
    QCOMPARE(int(checks[2].problem), int(WordProblem::Duplicate));
    QCOMPARE(checks[2].otherRow, 1);
    const auto unsavable = WordListDocument::firstUnsavable(read.words);
    QVERIFY(unsavable);
    // first is the row of the first word that stops the list from being saved.
    QCOMPARE(unsavable->first, 0);

    // Rows run from 0 to 651. Only row 651, the 652nd word, is over the limit; row 650 is the last
    // that fits.
    QStringList tooLong = numberedWords(652);
    QCOMPARE(int(WordListDocument::checkRows(tooLong)[651].problem), int(WordProblem::TooMany));
    QCOMPARE(int(WordListDocument::checkRows(tooLong)[650].problem), int(WordProblem::None));
    QCOMPARE(WordListDocument::firstUnsavable(tooLong)->first, 651);
    // Dropping w651 leaves exactly 651 words, which can be saved.
    tooLong.removeLast();
    QVERIFY(!WordListDocument::firstUnsavable(tooLong));
}

void tst_WordListDocument::savedWordsReadBackByTheDrill_data()
{
    QTest::addColumn<QString>("entry");
    // The bytes expected in the file for this word, without the line end.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("word");
    QTest::newRow("plain") << u"typing"_s << QByteArray("typing") << u"typing"_s;
    // The loader splits a line at commas, so a word holding one has to be written in quotes.
    QTest::newRow("comma quoted") << u"m,./"_s << QByteArray("\"m,./\"") << u"m,./"_s;
    QTest::newRow("comma alone") << u","_s << QByteArray("\",\"") << u","_s;
    QTest::newRow("commas only") << u",,,"_s << QByteArray("\",,,\"") << u",,,"_s;
    // The backslash is no escape character in the file, so it is neither doubled nor a reason for
    // quotes.
    QTest::newRow("backslash as it is") << u"C:\\"_s << QByteArray("C:\\") << u"C:\\"_s;
    QTest::newRow("backslashes") << u"\\\\a\\"_s << QByteArray("\\\\a\\") << u"\\\\a\\"_s;
    QTest::newRow("trailing blanks dropped at entry") << u"home  \t"_s << QByteArray("home") << u"home"_s;
    QTest::newRow("leading blanks dropped at entry") << u"  row"_s << QByteArray("row") << u"row"_s;
    // Blanks are dropped at entry, before the line is made, so none end up inside the quotes.
    QTest::newRow("comma with blanks around") << u" a,b "_s << QByteArray("\"a,b\"") << u"a,b"_s;
    QTest::newRow("symbols of the keyboard") << u"@[]:;^-"_s << QByteArray("@[]:;^-") << u"@[]:;^-"_s;
    QTest::newRow("lower case kept") << u"Hello"_s << QByteArray("Hello") << u"Hello"_s;
}

void tst_WordListDocument::savedWordsReadBackByTheDrill()
{
    QFETCH(QString, entry);
    QFETCH(QByteArray, line);
    QFETCH(QString, word);
    // The test goes on with check.word, not the entry: save() takes words as they stand and would
    // turn down one with blanks around it.
    const WordCheck check = WordListDocument::check({}, entry);
    QVERIFY(!check.refused());
    QCOMPARE(check.word, word);

    // The word between two others, so a quote or comma that leaked would show in its neighbours.
    const QStringList words{u"first"_s, check.word, u"last"_s};
    // The folder to write to comes first, then the program's folder.
    QCOMPARE(WordListDocument::save(words, m_dataDir, m_appDir), WordListDocument::SaveResult::Saved);

    QCOMPARE(TestSupport::readFile(m_dataDir + u"ttango.dat"_s), "first\r\n" + line + "\r\nlast\r\n");
    // The drill's loader and the document's reader must both return the very words saved; a change
    // to the quoting has to suit both.
    QCOMPARE(drillWords(m_dataDir), words);
    QCOMPARE(WordListDocument::read(m_dataDir + u"ttango.dat"_s).words, words);
}

void tst_WordListDocument::fileLineQuotesWhatTheLoaderWouldSplitOrTrim_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("line"); // "<none>" when no line can carry the word
    QTest::newRow("plain") << u"abc"_s << u"abc"_s;
    // A quote after the first character is plain text to the loader, so the line needs no quotes
    // around it.
    QTest::newRow("quote inside stays unquoted") << u"a\"b"_s << u"a\"b"_s;
    QTest::newRow("trailing blank quoted") << u"ab "_s << u"\"ab \""_s;
    QTest::newRow("leading tab quoted") << u"\tab"_s << u"\"\tab\""_s;
    QTest::newRow("blank inside stays unquoted") << u"a b"_s << u"a b"_s;
    QTest::newRow("comma quoted") << u"a,b"_s << u"\"a,b\""_s;
    QTest::newRow("leading quote cannot be carried") << u"\"ab"_s << u"<none>"_s;
    // The comma calls for quotes around the word, and the quote inside it rules them out.
    QTest::newRow("quote with a comma cannot be carried") << u"a\",b"_s << u"<none>"_s;
    QTest::newRow("line end cannot be carried") << u"a\nb"_s << u"<none>"_s;
    QTest::newRow("empty cannot be carried") << QString() << u"<none>"_s;
}

void tst_WordListDocument::fileLineQuotesWhatTheLoaderWouldSplitOrTrim()
{
    QFETCH(QString, word);
    QFETCH(QString, line);
    // fileLine() works below the entry check and judges only whether the file format can hold a
    // word. It gives a line for a word with a blank or a quote inside, both of which check()
    // refuses.
    const std::optional<QString> written = WordListDocument::fileLine(word);
    QCOMPARE(written.value_or(u"<none>"_s), line);
    // Whatever a line carries, the loader's split gives back exactly.
    if (written)
        QCOMPARE(WordLists::ItemsOf(*written + u"\r\n"_s), QStringList{word});
}

void tst_WordListDocument::unsavableListIsNotWritten_data()
{
    QTest::addColumn<QStringList>("words");
    // Typed as an entry this would be trimmed and accepted. Handed to save() it is refused, as
    // saving does not change words on its own.
    QTest::newRow("a word with a blank around it") << QStringList{u"ok"_s, u"pad "_s};
    QTest::newRow("a word with kana") << QStringList{u"かな"_s};
    QTest::newRow("more words than the drill keeps") << numberedWords(652);
}

void tst_WordListDocument::unsavableListIsNotWritten()
{
    QFETCH(QStringList, words);
    const QByteArray before("old\r\n");
    TestSupport::writeFile(m_dataDir + u"ttango.dat"_s, before);
    // One bad word stops the whole list: not even the ok before it is written, and the old file
    // keeps its bytes.
    QCOMPARE(WordListDocument::save(words, m_dataDir, m_appDir), WordListDocument::SaveResult::NotSavable);
    QCOMPARE(TestSupport::readFile(m_dataDir + u"ttango.dat"_s), before);
}

void tst_WordListDocument::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("folder");
    QTest::newRow("read-only file") << true << u"data"_s;
    // init() never creates this folder, and save() is expected to fail, not to make it.
    QTest::newRow("data folder missing") << false << u"missing"_s;
    QTest::newRow("no data folder fixed") << false << QString();
}

void tst_WordListDocument::failedSaveLeavesTheOldFile()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, folder);
    const QString target = m_dataDir + u"ttango.dat"_s;
    const QByteArray before("old\r\n");
    TestSupport::writeFile(target, before);
    // Only the file loses its write permission while its folder stays writable, so the failure has
    // to come from the file itself.
    if (readOnly)
        QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    // An empty name is passed on as an empty path. Run through filePath() it would name the
    // temporary folder, which exists and could be written to.
    const QString dataDir = folder.isEmpty() ? QString() : m_dir->filePath(folder) + u'/';
    QCOMPARE(WordListDocument::save({u"new"_s}, dataDir, m_appDir),
             WordListDocument::SaveResult::WriteFailed);

    QCOMPARE(TestSupport::readFile(target), before);
    // ttango.dat must be the only file there, so a failed save leaves neither a half-written file
    // nor a copy set aside.
    QCOMPARE(QDir(m_dataDir).entryList(QDir::Files), QStringList{u"ttango.dat"_s});
}

void tst_WordListDocument::programListIsKeptAsideBeforeItsFirstReplacement()
{
    const QByteArray own("asdf\r\n\"m,./\"\r\n");
    TestSupport::writeFile(m_appDir + u"ttango.dat"_s, own);

    // The program folder is the data folder: the first save keeps the program's list aside.
    QCOMPARE(WordListDocument::save({u"mine"_s}, m_appDir, m_appDir), WordListDocument::SaveResult::Saved);
    // The copy is byte for byte, with the quotes of the old file intact.
    QCOMPARE(TestSupport::readFile(m_appDir + u"ttango.org"_s), own);
    QCOMPARE(TestSupport::readFile(m_appDir + u"ttango.dat"_s), QByteArray("mine\r\n"));
    // The second save finds ttango.org in place and must not renew it: ttango.dat now holds the
    // user's mine, and copying that would lose the program's list for good.
    QCOMPARE(WordListDocument::save({u"again"_s}, m_appDir, m_appDir), WordListDocument::SaveResult::Saved);
    QCOMPARE(TestSupport::readFile(m_appDir + u"ttango.org"_s), own);

    // ttango.dat holds again by now, so the words returned can only come from ttango.org.
    const WordListDocument::FileRead restored = WordListDocument::readProgramList(m_appDir);
    QCOMPARE(int(restored.status), int(WordListDocument::FileStatus::Read));
    QCOMPARE(restored.words, (QStringList{u"asdf"_s, u"m,./"_s}));
}

void tst_WordListDocument::nextWordDrillUsesTheDataFolderCopy()
{
    TestSupport::writeFile(m_appDir + u"ttango.dat"_s, "shipped\r\n");
    AppState state;
    state.AppDir = m_appDir;
    state.DataDir = m_dataDir;
    FakeMessageBoxes boxes;
    WordSetup setup(state, boxes);

    // The data folder has no ttango.dat yet, so the registered list is taken from the program's
    // folder.
    QCOMPARE(WordLists::ListFolder(state, WordLists::kRegisteredList), m_appDir);
    QCOMPARE(setup.Start(u"登録単語"_s, u"３０秒モード"_s), WordSetupOutcome::Confirmed);
    QCOMPARE(state.WordList[0], u"shipped"_s);

    QCOMPARE(WordListDocument::save({u"a,b"_s, u"mine"_s}, m_dataDir, m_appDir),
             WordListDocument::SaveResult::Saved);
    // The same setup object is started again with nothing told to it about the save, so the folder
    // has to be looked up at each start.
    QCOMPARE(setup.Start(u"登録単語"_s, u"３０秒モード"_s), WordSetupOutcome::Confirmed);
    // LastKey is the index of the last word, so two words give 1. The comma in a,b did not split
    // it into a third.
    QCOMPARE(state.LastKey, 1);
    QCOMPARE(state.WordList[0], u"a,b"_s);
    QCOMPARE(state.WordList[1], u"mine"_s);
    // The program's own list is left as it was, and the other lists are the program's always.
    QCOMPARE(TestSupport::readFile(m_appDir + u"ttango.dat"_s), QByteArray("shipped\r\n"));
    // A copy is set aside only when the program's own list is about to be replaced, which a save
    // to a separate data folder does not do.
    QVERIFY(!QFile::exists(m_appDir + u"ttango.org"_s));
    // Even with a file of this name in the data folder, list 2 is still looked for in the
    // program's folder.
    TestSupport::writeFile(m_dataDir + u"tc.dat"_s, "nope\r\n");
    QCOMPARE(WordLists::ListFolder(state, 2), m_appDir);
    QVERIFY(boxes.shown.isEmpty());
}

void tst_WordListDocument::importedTextSplitsByFormat_data()
{
    QTest::addColumn<QString>("text");
    // Chooses the format: true for items split at commas, false for one word per line.
    QTest::addColumn<bool>("wordList");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("one per line, any line end")
        << u"a\r\nb\nc\rd"_s << false << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    // In this format commas and quotes are ordinary characters, so the quotes around q stay part
    // of the entry.
    QTest::newRow("one per line keeps commas and quotes")
        << u"a,b\r\n\"q\"\r\n"_s << false << QStringList{u"a,b"_s, u"\"q\""_s};
    QTest::newRow("one per line drops blanks and blank lines")
        << u"  a  \r\n\r\n \t \r\nb"_s << false << QStringList{u"a"_s, u"b"_s};
    // The blanks around c are dropped, and the comma before the line end adds no empty entry.
    QTest::newRow("word list splits at commas")
        << u"a,b, c ,\r\nd"_s << true << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("word list keeps a quoted comma")
        << u"\"m,./\",x\r\n"_s << true << QStringList{u"m,./"_s, u"x"_s};
    QTest::newRow("word list skips empty items") << u",,a,,\r\n\r\n"_s << true << QStringList{u"a"_s};
}

void tst_WordListDocument::importedTextSplitsByFormat()
{
    QFETCH(QString, text);
    QFETCH(bool, wordList);
    QFETCH(QStringList, entries);
    const auto format =
        wordList ? WordListDocument::ImportFormat::WordList : WordListDocument::ImportFormat::OneWordPerLine;
    // Splitting does not judge the entries: the quoted q comes through although a quote is no key.
    // That is left to checkImport().
    QCOMPARE(WordListDocument::entriesOf(text, format), entries);
}

void tst_WordListDocument::importedBytesDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-8") << QByteArray("かな\n") << u"かな\n"_s;
    // The mark is used up in decoding; left in, it would become an invisible first character of
    // the first word.
    QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBFword") << u"word"_s;
    // The same kana as above in other bytes. In this encoding they begin with 0x82, which cannot
    // start a character in UTF-8, so the two can be told apart.
    QTest::newRow("code page 932") << TestSupport::cp932(u"かな\r\n"_s) << u"かな\r\n"_s;
    QTest::newRow("backslash") << QByteArray("C:\\") << u"C:\\"_s;
}

void tst_WordListDocument::importedBytesDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(WordListDocument::decodeImported(bytes), text);
}

void tst_WordListDocument::importIsCheckedInOrder()
{
    // 648 words leave room for 651 - 648 = 3 more.
    const QStringList words = numberedWords(648);
    // The entries are taken in turn, and each accepted one uses up a place: w3 makes 649, かな is
    // refused and uses none, and the two new make 650 and 651. Nothing is left for one, two and
    // three.
    const WordListDocument::ImportResult result = WordListDocument::checkImport(
        words, {u"w3"_s, u"かな"_s, u"new"_s, u"new"_s, u"one"_s, u"two"_s, u"three"_s});

    // w3 and the second "new" are duplicates, taken; three words fit, the fourth does not.
    QCOMPARE(result.accepted, (QStringList{u"w3"_s, u"new"_s, u"new"_s}));
    // Duplicates are counted here and also stand in accepted, so the two numbers must not be added
    // up.
    QCOMPARE(result.duplicates, 2);
    // かな and the three words that came too late, in the order of the import.
    QCOMPARE(result.refused.size(), 4);
    QCOMPARE(int(result.refused[0].problem), int(WordProblem::NotOnKeyboard));
    QCOMPARE(result.refused[0].word, u"かな"_s);
    for (int i = 1; i < 4; ++i)
        QCOMPARE(int(result.refused[i].problem), int(WordProblem::TooMany));
}

// Runs the tests with a QCoreApplication, so no display is needed. The .moc file after it supplies
// the code for Q_OBJECT, as the class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_WordListDocument)
#include "tst_WordListDocument.moc"
