/*
 * Checks the strings that ScoreTable::load puts into a table for a given user and view number.
 * Every test builds an INI text in memory, encodes and writes it through fileWith() into a fresh
 * temporary directory, reads it back through SettingsStore and passes the resulting snapshot to
 * load. Encoding, section lookup and field splitting are thus tested together. One text has odd
 * and missing entries, the other holds only zero records. The data functions supply the rows, and
 * their expectations must be kept in step with these two texts.
 */
#include "scores/ScoreTable.h"

#include "settings/SettingsStore.h"
#include "support/CoreSupport.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// handWrittenFile() spells this name out in its section headers, so both must change together.
// Being non-ASCII, it also takes the section lookup through the encoding step.
const QString kUser = QStringLiteral("山田花子");

// A settings file as the program leaves it after some runs, edited by hand in places.
QString handWrittenFile()
{
    // The entries of cells_data() depend on these lines. 5REC stands only under SCORE30 and 8TAN
    // only under TANGO30, so that the same row in the one-minute view shows whether the sections
    // are kept apart.
    const QStringList lines{
        QStringLiteral("[KB_SYSTEM]"),
        QStringLiteral("NOW_USER=NOTHING"),
        QStringLiteral("ENTRY=0"),
        QStringLiteral("[ENTRY_NAME]"),
        QStringLiteral("NAME="),
        QStringLiteral("[山田花子]"),
        QStringLiteral("TOTAL_HIT=12345"),
        QStringLiteral("TOTAL_USE=67"),
        QStringLiteral("[SCORE30:山田花子]"),
        QStringLiteral("1REC=007,2,5,96/04/30,12:34,56"),
        QStringLiteral("2REC=no"),
        // 3REC is missing
        QStringLiteral("4REC=15,1,14,96/04/29"),
        QStringLiteral("5REC=0,0,0,00/00/00,00:00:00"),
        QStringLiteral("[SCORE60:山田花子]"),
        QStringLiteral("1REC=40,4,36,96/05/02,08:09:10"),
        QStringLiteral("[TANGO30:山田花子]"),
        QStringLiteral("8TAN=55,6,49,96/05/03,21:00:01"),
        QStringLiteral("[TANGO60:山田花子]"),
        QStringLiteral("1TAN=-3,+4,x,,"),
        QStringLiteral("9TAN=120,3,117,96/05/01,12:34:56"),
        QStringLiteral("[鈴木]"),
        QStringLiteral("TOTAL_HIT=0"),
    };
    // join() puts line ends only between the lines; the extra one terminates the last line.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The user's sections just after registration.
QString freshlyRegisteredFile(const QString& user)
{
    QStringList lines{QStringLiteral("[") + user + QStringLiteral("]"), QStringLiteral("TOTAL_HIT=0"),
                      QStringLiteral("TOTAL_USE=0")};
    // Hits, misses, score, date and time: five fields, four commas.
    const QString seed = QStringLiteral("0,0,0,00/00/00,00:00:00");
    for (const QString& prefix : {QStringLiteral("SCORE30:"), QStringLiteral("SCORE60:")}) {
        lines.append(QStringLiteral("[") + prefix + user + QStringLiteral("]"));
        // Position records have eight keys, word records nine. freshlyRegisteredUser_data()
        // repeats these counts as filledRows.
        for (int key = 1; key <= 8; ++key)
            lines.append(QString::number(key) + QStringLiteral("REC=") + seed);
    }
    for (const QString& prefix : {QStringLiteral("TANGO30:"), QStringLiteral("TANGO60:")}) {
        lines.append(QStringLiteral("[") + prefix + user + QStringLiteral("]"));
        for (int key = 1; key <= 9; ++key)
            lines.append(QString::number(key) + QStringLiteral("TAN=") + seed);
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The table has nine rows for either kind of practice. With only eight position groups, the last
// name is empty, but it must be listed because header() compares the whole list.
const QStringList kRowGroupNames{QStringLiteral("ホームポジション"),
                                 QStringLiteral("上一段"),
                                 QStringLiteral("下一段"),
                                 QStringLiteral("全段"),
                                 QStringLiteral("最上段"),
                                 QStringLiteral("ホーム＋上一段"),
                                 QStringLiteral("ホーム＋下一段"),
                                 QStringLiteral("ホーム＋上一段＋下一段"),
                                 QString()};
const QStringList kWordListNames{QStringLiteral("基礎英単語"), QStringLiteral("ＢＡＳＩＣ"),
                                 QStringLiteral("Ｃ言語"),     QStringLiteral("ＭＳ－ＤＯＳ"),
                                 QStringLiteral("ＣＯＢＯＬ"), QStringLiteral("ＦＯＲＴＲＡＮ"),
                                 QStringLiteral("ＣＡＳＬ"),   QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ"),
                                 QStringLiteral("登録単語")};

} // namespace

// QtTest runs the private slots as tests and calls the slot with the suffix _data first to obtain
// the rows of its namesake.
class tst_ScoreTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void cells_data();
    void cells();
    void header_data();
    void header();
    void totals_data();
    void totals();
    void freshlyRegisteredUser_data();
    void freshlyRegisteredUser();
    void noTableOutsideTheFourViews();

private:
    // Needs the directory made by init(). Each call writes to the same file name, so a second call
    // within a test replaces the first text.
    SettingsSnapshot fileWith(const QString& text);

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_ScoreTable::init()
{
    // QtTest calls init() before each data row, not just once per function, so no row sees a file
    // left by another. The assignment also deletes the previous directory.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

SettingsSnapshot tst_ScoreTable::fileWith(const QString& text)
{
    const QString path = m_dir->filePath(QStringLiteral("kibarin.ini"));
    TestSupport::writeFile(path, TestSupport::cp932(text));
    // The file must be complete before the store is built on it. The store is a temporary that
    // ends with this statement, while the snapshot lives on in the test.
    return SettingsStore(path).snapshot();
}

void tst_ScoreTable::cells_data()
{
    QTest::addColumn<int>("view");
    // Counts from zero, whereas the keys count from one: row 0 is 1REC or 1TAN.
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("expected"); // name, hits, misses, score, date, time

    // Only the first four commas separate fields. In 007,2,5,96/04/30,12:34,56 the fifth comma
    // therefore stays in the time. The three numbers gain a trailing space; date and time do not.
    QTest::newRow("fields as stored: leading zeros kept, time keeps its comma")
        << 1 << 0 << QStringList{QStringLiteral("ホームポジション"),
                                 QStringLiteral("007 "),
                                 QStringLiteral("2 "),
                                 QStringLiteral("5 "),
                                 QStringLiteral("96/04/30"),
                                 QStringLiteral("12:34,56")};
    QTest::newRow("a line without commas shows empty cells")
        << 1 << 1 << QStringList{QStringLiteral("上一段"), {}, {}, {}, {}, {}};
    QTest::newRow("a missing key shows empty cells")
        << 1 << 2 << QStringList{QStringLiteral("下一段"), {}, {}, {}, {}, {}};
    // 15,1,14,96/04/29 has four usable fields, yet none is shown: a record without its fourth
    // comma is dropped whole, and only the row name remains.
    QTest::newRow("three commas are not enough")
        << 1 << 3 << QStringList{QStringLiteral("全段"), {}, {}, {}, {}, {}};
    // A stored zero appears as a zero with its space, which keeps it distinct from the blank cells
    // of a missing record.
    QTest::newRow("seeded line") << 1 << 4
                                 << QStringList{QStringLiteral("最上段"),   QStringLiteral("0 "),
                                                QStringLiteral("0 "),       QStringLiteral("0 "),
                                                QStringLiteral("00/00/00"), QStringLiteral("00:00:00")};
    QTest::newRow("ninth row of a position table stays empty")
        << 1 << 8 << QStringList{{}, {}, {}, {}, {}, {}};
    QTest::newRow("one-minute position records come from their own section")
        << 2 << 0 << QStringList{QStringLiteral("ホームポジション"),
                                 QStringLiteral("40 "),
                                 QStringLiteral("4 "),
                                 QStringLiteral("36 "),
                                 QStringLiteral("96/05/02"),
                                 QStringLiteral("08:09:10")};
    QTest::newRow("one-minute table does not show the 30-second record")
        << 2 << 4 << QStringList{QStringLiteral("最上段"), {}, {}, {}, {}, {}};
    QTest::newRow("30-second word records") << 3 << 7
                                            << QStringList{QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ"),
                                                           QStringLiteral("55 "),
                                                           QStringLiteral("6 "),
                                                           QStringLiteral("49 "),
                                                           QStringLiteral("96/05/03"),
                                                           QStringLiteral("21:00:01")};
    QTest::newRow("registered words, one-minute table")
        << 4 << 8
        << QStringList{QStringLiteral("登録単語"), QStringLiteral("120 "),     QStringLiteral("3 "),
                       QStringLiteral("117 "),     QStringLiteral("96/05/01"), QStringLiteral("12:34:56")};
    QTest::newRow("one-minute word table does not show the 30-second record")
        << 4 << 7 << QStringList{QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ"), {}, {}, {}, {}, {}};
    // The value -3,+4,x,, has its four commas and so counts as a record. Signs and letters pass
    // through as text, and the empty date and time stay empty.
    QTest::newRow("odd fields are shown, not converted")
        << 4 << 0 << QStringList{QStringLiteral("基礎英単語"),
                                 QStringLiteral("-3 "),
                                 QStringLiteral("+4 "),
                                 QStringLiteral("x "),
                                 {},
                                 {}};
}

void tst_ScoreTable::cells()
{
    QFETCH(int, view);
    QFETCH(int, row);
    QFETCH(QStringList, expected);
    const auto table = ScoreTable::load(fileWith(handWrittenFile()), kUser, static_cast<int16_t>(view));
    // load's result tests false when there is no table, so this check must come before the
    // dereference below.
    QVERIFY(table);
    const ScoreRow& cells = table->rows[static_cast<size_t>(row)];
    // The extra parentheses keep the macro from taking the commas inside the braces as argument
    // separators.
    QCOMPARE((QStringList{cells.name, cells.hits, cells.misses, cells.score, cells.date, cells.time}),
             expected);
}

void tst_ScoreTable::header_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("rowNames");
    // Views 1 and 2 are position practice, 3 and 4 word practice; the odd number of each pair is
    // 30 seconds, the even one a minute.
    QTest::newRow("view 1") << 1 << QStringLiteral("ポジション練習３０秒") << kRowGroupNames;
    QTest::newRow("view 2") << 2 << QStringLiteral("ポジション練習１分") << kRowGroupNames;
    QTest::newRow("view 3") << 3 << QStringLiteral("単語練習３０秒") << kWordListNames;
    QTest::newRow("view 4") << 4 << QStringLiteral("単語練習１分") << kWordListNames;
}

void tst_ScoreTable::header()
{
    QFETCH(int, view);
    QFETCH(QString, caption);
    QFETCH(QStringList, rowNames);
    const auto table = ScoreTable::load(fileWith(handWrittenFile()), kUser, static_cast<int16_t>(view));
    QVERIFY(table);
    QCOMPARE(table->caption, caption);
    // The caption can also be had without a file, and must equal the one stored in the table.
    QCOMPARE(ScoreTable::viewCaption(static_cast<int16_t>(view)), caption);
    QCOMPARE(table->user, kUser);
    QStringList names;
    // Collecting the names of all rows checks their number and order as well as their text.
    for (const ScoreRow& row : table->rows)
        names.append(row.name);
    QCOMPARE(names, rowNames);
}

void tst_ScoreTable::totals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("totalHits");
    QTest::addColumn<QString>("totalUses");
    QTest::newRow("both totals") << kUser << QStringLiteral("12345 ") << QStringLiteral("67 ");
    // This user's section has only TOTAL_HIT=0, so one row shows both a stored zero and the -1
    // that stands for a missing key.
    QTest::newRow("missing TOTAL_USE shows -1")
        << QStringLiteral("鈴木") << QStringLiteral("0 ") << QStringLiteral("-1 ");
    // A user without any section still gets a table, with -1 for both totals, rather than no
    // table.
    QTest::newRow("unknown user") << QStringLiteral("田中") << QStringLiteral("-1 ") << QStringLiteral("-1 ");
}

void tst_ScoreTable::totals()
{
    QFETCH(QString, user);
    QFETCH(QString, totalHits);
    QFETCH(QString, totalUses);
    const auto table = ScoreTable::load(fileWith(handWrittenFile()), user, 1);
    QVERIFY(table);
    QCOMPARE(table->user, user);
    QCOMPARE(table->totalHits, totalHits);
    QCOMPARE(table->totalUses, totalUses);
}

void tst_ScoreTable::freshlyRegisteredUser_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("filledRows");
    QTest::newRow("position, 30 seconds") << 1 << 8;
    QTest::newRow("position, one minute") << 2 << 8;
    QTest::newRow("word, 30 seconds") << 3 << 9;
    QTest::newRow("word, one minute") << 4 << 9;
}

void tst_ScoreTable::freshlyRegisteredUser()
{
    QFETCH(int, view);
    QFETCH(int, filledRows);
    const QString user = QStringLiteral("abcd");
    const auto table =
        ScoreTable::load(fileWith(freshlyRegisteredFile(user)), user, static_cast<int16_t>(view));
    QVERIFY(table);
    QCOMPARE(table->totalHits, QStringLiteral("0 "));
    QCOMPARE(table->totalUses, QStringLiteral("0 "));
    for (int row = 0; row < ScoreTable::kRows; ++row) {
        const ScoreRow& cells = table->rows[static_cast<size_t>(row)];
        const QStringList shown{cells.hits, cells.misses, cells.score, cells.date, cells.time};
        // In view 1 filledRows is 8, so rows 0 to 7 expect the seed and row 8 expects blanks; in
        // view 3 it is 9 and no row is blank.
        const QStringList expected =
            row < filledRows ? QStringList{QStringLiteral("0 "), QStringLiteral("0 "), QStringLiteral("0 "),
                                           QStringLiteral("00/00/00"), QStringLiteral("00:00:00")}
                             : QStringList{{}, {}, {}, {}, {}};
        QCOMPARE(shown, expected);
        // A row has a name exactly when it has a record key, so the name is empty only past
        // filledRows.
        QCOMPARE(cells.name.isEmpty(), row >= filledRows);
    }
}

void tst_ScoreTable::noTableOutsideTheFourViews()
{
    const SettingsSnapshot file = fileWith(handWrittenFile());
    // The values lie just below and just above the range 1 to 4, plus a negative one. The file and
    // user are valid, so the view number alone must make load return nothing.
    for (const int16_t view : {int16_t{0}, int16_t{5}, int16_t{-1}}) {
        QVERIFY(!ScoreTable::load(file, kUser, view));
        QVERIFY(ScoreTable::viewCaption(view).isEmpty());
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(tst_ScoreTable)
#include "tst_ScoreTable.moc"
