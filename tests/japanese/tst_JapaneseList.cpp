// The lists of the Japanese drill: the loader's errors, and every shipped list loading whole
// with every item typeable in both ways.
#include "app/AppState.h"
#include "japanese/JapaneseList.h"

#include "support/CoreSupport.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Kind = JapaneseList::LineProblem::Kind;

// A QTest column holds its values by meta type, so Status is declared as one for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(JapaneseList::Status)

class tst_JapaneseList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void files();
    void paths();
    void typeable_data();
    void typeable();
    void shippedLists();
};

// Items are flattened to strings in pairs, and problem kinds are held as int, so that parse() can
// compare plain lists. problemLines and problemKinds run in parallel.
void tst_JapaneseList::parse_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<JapaneseList::Status>("status");
    QTest::addColumn<QStringList>("items"); // written and reading by turns
    QTest::addColumn<QList<int>>("problemLines");
    QTest::addColumn<QList<int>>("problemKinds");

    const auto utf8 = [](const QString& text) { return text.toUtf8(); };
    // A line of blanks counts as empty, not as a line without a tab, and the blanks around 日本 and
    // にほん are trimmed off.
    QTest::newRow("lines, comments and blanks")
        << utf8(u"# 見出し\n\n漢字\tかんじ\n  \n 日本 \t にほん \n"_s) << JapaneseList::Status::Loaded
        << QStringList{u"漢字"_s, u"かんじ"_s, u"日本"_s, u"にほん"_s} << QList<int>{} << QList<int>{};
    // If the mark stayed, the first written form would not equal 海; if the CR stayed, the readings
    // would not match.
    QTest::newRow("byte order mark and CR LF")
        << (QByteArray("\xEF\xBB\xBF") + utf8(u"海\tうみ\r\n山\tやま\r\n"_s)) << JapaneseList::Status::Loaded
        << QStringList{u"海"_s, u"うみ"_s, u"山"_s, u"やま"_s} << QList<int>{} << QList<int>{};
    QTest::newRow("problems left out, the rest kept")
        << utf8(u"海\tうみ\nやま\n\tそら\n川\t\n空\t空\n一\t１\n雲\tくも"_s) << JapaneseList::Status::Loaded
        << QStringList{u"海"_s, u"うみ"_s, u"雲"_s, u"くも"_s} << QList<int>{2, 3, 4, 5, 6}
        << QList<int>{int(Kind::NoTab), int(Kind::Empty), int(Kind::Empty), int(Kind::NotRomaji),
                      int(Kind::NotKana)};
    // The two dashes are different characters and each is kept as written. The same written form
    // twice is no problem for the parser.
    QTest::newRow("wave dashes, as input methods give them and full-width")
        << utf8(u"波\tな〜み\n波\tな～み\n"_s) << JapaneseList::Status::Loaded
        << QStringList{u"波"_s, u"な〜み"_s, u"波"_s, u"な～み"_s} << QList<int>{} << QList<int>{};
    QTest::newRow("no items") << utf8(u"# だけ\n\n"_s) << JapaneseList::Status::NoItems << QStringList{}
                              << QList<int>{} << QList<int>{};
    // An empty file is readable text without entries, so it is NoItems and not an error of its
    // own.
    QTest::newRow("empty") << QByteArray() << JapaneseList::Status::NoItems << QStringList{} << QList<int>{}
                           << QList<int>{};
    // 0x8a can only continue a UTF-8 character, not begin one, so the bytes are refused as a
    // whole, with no items and no line problems.
    QTest::newRow("code page 932") << QByteArray("\x8a\xbf\x8e\x9a\t\x82\xa9\x82\xf1\x82\xb6\n")
                                   << JapaneseList::Status::NotUtf8 << QStringList{} << QList<int>{}
                                   << QList<int>{};
}

// One comparison takes in the status, the items in file order and the problems in line order.
void tst_JapaneseList::parse()
{
    QFETCH(QByteArray, bytes);
    QFETCH(JapaneseList::Status, status);
    QFETCH(QStringList, items);
    QFETCH(QList<int>, problemLines);
    QFETCH(QList<int>, problemKinds);
    const JapaneseList::Load load = JapaneseList::parse(bytes);
    QCOMPARE(load.status, status);
    QStringList got;
    for (const JapaneseList::Item& item : load.items)
        got << item.written << item.reading;
    QCOMPARE(got, items);
    QList<int> lines;
    QList<int> kinds;
    for (const JapaneseList::LineProblem& problem : load.problems) {
        lines << problem.line;
        kinds << int(problem.kind);
        // The message has to open with the file's own line number, counted from 1, such as 2 行目
        // for the second line.
        QVERIFY(JapaneseList::message(problem).startsWith(QString::number(problem.line) + u" 行目"_s));
    }
    QCOMPARE(lines, problemLines);
    QCOMPARE(kinds, problemKinds);
    // Loaded is the one status without a message, so an empty text can stand for success.
    QCOMPARE(JapaneseList::message(status).isEmpty(), status == JapaneseList::Status::Loaded);
}

void tst_JapaneseList::files()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QCOMPARE(JapaneseList::load(folder.filePath(u"none.txt"_s)).status, JapaneseList::Status::Missing);
    // A folder given as the path opens as no list and is reported like a file that is not there.
    QCOMPARE(JapaneseList::load(folder.path()).status, JapaneseList::Status::Missing);
    const QString path = folder.filePath(u"list.txt"_s);
    TestSupport::writeFile(path, u"森\tもり\n"_s.toUtf8());
    const JapaneseList::Load load = JapaneseList::load(path);
    QCOMPARE(load.status, JapaneseList::Status::Loaded);
    QCOMPARE(load.items.size(), 1);
    QCOMPARE(load.items[0].reading, u"もり"_s);
}

void tst_JapaneseList::paths()
{
    AppState state;
    state.AppDir = u"/opt/kibarin/"_s;
    QCOMPARE(JapaneseList::pathOf(state, 0), u"/opt/kibarin/japanese/grade1-2.txt"_s);
    // DataDir is still empty here, so the registered list falls back to AppDir.
    QCOMPARE(JapaneseList::pathOf(state, JapaneseList::kRegisteredList), u"/opt/kibarin/nihongo.txt"_s);
    // From here on only the registered list moves. The shipped lists stay under AppDir, as index 5
    // shows.
    state.DataDir = u"/home/a/.local/share/kibarin/"_s;
    QCOMPARE(JapaneseList::pathOf(state, 5), u"/opt/kibarin/japanese/sentences.txt"_s);
    QCOMPARE(JapaneseList::pathOf(state, JapaneseList::kRegisteredList),
             u"/home/a/.local/share/kibarin/nihongo.txt"_s);
    // An index outside the table, whether -1 or one past the end, gives an empty path.
    QVERIFY(JapaneseList::pathOf(state, -1).isEmpty());
    QVERIFY(JapaneseList::pathOf(state, int(JapaneseList::Table.size())).isEmpty());
}

void tst_JapaneseList::typeable_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<bool>("romaji");
    QTest::addColumn<bool>("kana");

    QTest::newRow("hiragana") << u"こんにちは"_s << true << true;
    QTest::newRow("katakana and marks") << u"ヴァイオリン・コーヒー、「あ」。"_s << true << true;
    // This row and the next two are why the ways are reported apart: ローマ字 input has keys for the
    // digit, the exclamation mark and ヵ, but no かな key types them.
    QTest::newRow("full-width digit") << u"１ばん"_s << true << false;
    QTest::newRow("exclamation") << u"はい！"_s << true << false;
    QTest::newRow("small ka") << u"ヵ"_s << true << false;
    QTest::newRow("kanji") << u"漢字"_s << false << false;
    // A reading is kana, not the keys that type it, so Latin letters fail in both ways.
    QTest::newRow("latin") << u"abc"_s << false << false;
}

void tst_JapaneseList::typeable()
{
    QFETCH(QString, reading);
    QFETCH(bool, romaji);
    QFETCH(bool, kana);
    const JapaneseList::Typeable ways = JapaneseList::typeable(reading);
    QCOMPARE(ways.romaji, romaji);
    QCOMPARE(ways.kana, kana);
    QCOMPARE(ways.both(), romaji && kana);
}

// Each shipped list is in the source folder and the built program folder alike, loads without a
// single line left out (so every reading is typeable both ways), and holds no item twice.
void tst_JapaneseList::shippedLists()
{
    // The source folder comes from the environment; without it the test fails at once rather than
    // passing with nothing compared.
    const QString source = qEnvironmentVariable("KIBARIN_SOURCE_DIR");
    QVERIFY2(!source.isEmpty(), "KIBARIN_SOURCE_DIR is not set");
    QSet<QString> names;
    for (int list = 0; list < int(JapaneseList::Table.size()); ++list) {
        const JapaneseList::ListFile& file = JapaneseList::Table[size_t(list)];
        // Checked before the registered list is skipped, so that list's name has to be unique too.
        QVERIFY(!names.contains(file.listName.toString()));
        names.insert(file.listName.toString());
        // The registered list is the user's own file, so there is no shipped copy to compare.
        if (list == JapaneseList::kRegisteredList)
            continue;
        const QString built = QDir(TestSupport::builtAppDir()).filePath(file.fileName.toString());
        const QString inSource = QDir(source).filePath(u"data/"_s + file.fileName.toString());
        // Equal bytes show that the built copy is up to date with the source; the checks below
        // read only the built one.
        QCOMPARE(TestSupport::readFile(built), TestSupport::readFile(inSource));
        const JapaneseList::Load load = JapaneseList::load(built);
        QVERIFY2(load.status == JapaneseList::Status::Loaded, qPrintable(built));
        for (const JapaneseList::LineProblem& problem : load.problems)
            QFAIL(qPrintable(built + u": "_s + JapaneseList::message(problem)));
        QVERIFY2(load.items.size() >= 40, qPrintable(built));
        // A new set for each list: a word may be in two lists but not twice in one. The key is the
        // written form, so one word with two readings fails as well.
        QSet<QString> seen;
        for (const JapaneseList::Item& item : load.items) {
            // Asks typeable() directly, so the check does not rest on the parser having left out
            // the lines that fail it.
            QVERIFY2(JapaneseList::typeable(item.reading).both(), qPrintable(item.reading));
            QVERIFY2(!seen.contains(item.written), qPrintable(built + u": "_s + item.written));
            seen.insert(item.written);
        }
    }
}

// A core application is enough, as these tests open no window.
QTEST_GUILESS_MAIN(tst_JapaneseList)
#include "tst_JapaneseList.moc"
