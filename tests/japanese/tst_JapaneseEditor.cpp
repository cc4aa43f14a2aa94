/*
 * Drives the editor of the registered Japanese list through its widgets and public methods, and
 * compares the list file on disk byte by byte. A test makes its own Fixture, writes the list file
 * first where it needs one, and only then opens the window, which shows the file's entries as
 * table rows. Edits go in through table cells or the two entry fields, and save() carries them to
 * the file. The fixture records message boxes and window requests, so a test sets the answers
 * before the call that asks.
 */
#include "japanese/JapaneseEditor.h"

#include "look/JapaneseFont.h"
#include "japanese/JapaneseSetup.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "word/WordEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

struct Fixture : ServicesFixture
{
    Fixture()
    {
        // useFolder() comes before folder() is read. DataDir is where the registered list is
        // looked for, so this keeps the editor's reads and writes in the test's own folder.
        useFolder();
        state.DataDir = folder();
    }
    // Joined without a separator, so folder() has to end in a slash.
    QString listFile() const { return folder() + u"nihongo.txt"_s; }
    // The QPointer turns null once the window is deleted, which the closing test waits for.
    QPointer<JapaneseEditor> open() { return TestSupport::openShown(new JapaneseEditor(services)); }
};

// Only fills the two fields; the entry joins the list when the test calls addEntry().
void enter(JapaneseEditor* editor, const QString& written, const QString& reading)
{
    editor->findChild<QLineEdit*>(u"WrittenEntry"_s)->setText(written);
    editor->findChild<QLineEdit*>(u"ReadingEntry"_s)->setText(reading);
}

} // namespace

class tst_JapaneseEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { JapaneseFont::install(); }
    // QTest runs this after each test function and each data row, so a window left open by a
    // failed check does not reach the next one.
    void cleanup() { TestSupport::deleteAllWindows(); }
    void everyLineIsKeptAndOnlyUsableListsAreSaved();
    void aHandMadeFileKeepsEveryLineNotEdited();
    void readingsTypeableBothWaysAreAdded_data();
    void readingsTypeableBothWaysAreAdded();
    void aFileThatIsNotTextIsNeverWrittenOver();
    void closingAsksForUnsavedChanges();
    void theWordEditorOpensIt();
};

void tst_JapaneseEditor::everyLineIsKeptAndOnlyUsableListsAreSaved()
{
    Fixture f;
    TestSupport::writeFile(f.listFile(), "# my list\r\n犬\tいぬ\r\n\r\ntab missing\n猫\tねこ\n");
    QPointer<JapaneseEditor> editor = f.open();
    auto* table = editor->findChild<QTableWidget*>(u"Items"_s);
    // The line the drill leaves out is there to be mended, in red.
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->item(1, 0)->text(), u"tab missing"_s);
    QCOMPARE(table->item(1, 0)->foreground().color(), QColor(Qt::red));
    table->setCurrentCell(1, 0);
    QCOMPARE(TestSupport::labelText(editor, "Note"), u"2 行目: 書き方か読みが空です。"_s);

    // One unusable row refuses the whole save: a single warning is shown and the file keeps its
    // old bytes.
    QVERIFY(!editor->save());
    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown[0].icon, BoxIcon::Warning);
    QCOMPARE(TestSupport::readFile(f.listFile()),
             QByteArray("# my list\r\n犬\tいぬ\r\n\r\ntab missing\n猫\tねこ\n"));

    table->item(1, 1)->setText(u"たぶ"_s);
    QVERIFY(editor->isModified());
    QVERIFY(editor->save());
    QVERIFY(!editor->isModified());
    // Only the edited line is written anew, with its own line end; the rest is as it was.
    QCOMPARE(TestSupport::readFile(f.listFile()),
             QByteArray("# my list\r\n犬\tいぬ\r\n\r\ntab missing\tたぶ\n猫\tねこ\n"));
    // The drill reads it as it was saved.
    QCOMPARE(JapaneseSetup(f.state, f.boxes).Start(u"登録日本語"_s, 1, u"無制限"_s),
             JapaneseSetupOutcome::Confirmed);
    // Three, not two: the mended line is no longer left out by the drill.
    QCOMPARE(f.state.JapaneseItems.size(), 3);
}

// A hand-made file: byte order mark, notes, blank lines, CR LF, blanks around the fields and no end
// on its last line. Every line not edited comes back byte for byte; deleting an entry keeps the
// notes before it; an entry added takes the file's line end.
void tst_JapaneseEditor::aHandMadeFileKeepsEveryLineNotEdited()
{
    Fixture f;
    // The mark's last hex escape ends at the # because that is no hex digit; a letter from a to f
    // there would be taken into the escape.
    const QByteArray file("\xEF\xBB\xBF# 動物\r\n犬\t いぬ \r\n\r\n# 鳥\r\n鳩\tはと\r\n  \r\n猫\tねこ");
    TestSupport::writeFile(f.listFile(), file);
    QPointer<JapaneseEditor> editor = f.open();
    auto* table = editor->findChild<QTableWidget*>(u"Items"_s);
    QCOMPARE(table->rowCount(), 3);
    // Saved unchanged, it is the same file.
    table->item(0, 1)->setText(u"いぬ"_s);
    QVERIFY(editor->save());
    QCOMPARE(TestSupport::readFile(f.listFile()), file);

    // Row 2 is edited before row 1 is deleted, since the deletion moves 猫 up to row 1.
    table->item(2, 1)->setText(u"ねこね"_s);
    table->setCurrentCell(1, 0);
    editor->deleteCurrent();
    enter(editor, u"牛"_s, u"うし"_s);
    QVERIFY(editor->addEntry());
    QVERIFY(editor->save());
    // Only the 鳩 line is gone. 猫 had no line end and gains CR LF, without which 牛 would run on
    // from it.
    QCOMPARE(TestSupport::readFile(f.listFile()),
             QByteArray("\xEF\xBB\xBF# 動物\r\n犬\t いぬ \r\n\r\n# 鳥\r\n  \r\n猫\tねこね\r\n牛\tうし\r\n"));
}

void tst_JapaneseEditor::readingsTypeableBothWaysAreAdded_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("note"); // empty: added
    QTest::newRow("hiragana") << u"学校"_s << u"がっこう"_s << QString();
    QTest::newRow("katakana and the long sign") << u"コーヒー"_s << u"コーヒー"_s << QString();
    // 学 can be typed in neither way, and the note names ローマ字, so that way is looked at first. The
    // digit in the next row passes ローマ字 and fails only かな.
    QTest::newRow("a kanji in the reading")
        << u"学校"_s << u"学こう"_s << u"読みにローマ字入力で打てない文字があります：「学」。"_s;
    QTest::newRow("a full-width digit, no kana key types it")
        << u"１日"_s << u"いち１"_s << u"読みにかな入力で打てない文字があります：「１」。"_s;
    // 😀 takes two UTF-16 units; a note built from one unit would show half a character.
    QTest::newRow("a character outside the basic plane, named whole")
        << u"笑"_s << u"わら😀"_s << u"読みにローマ字入力で打てない文字があります：「😀」。"_s;
    QTest::newRow("wave dash") << u"波"_s << u"な〜み"_s << QString();
    QTest::newRow("no reading") << u"空"_s << QString() << u"書き方か読みが空です。"_s;
}

// There is no list file here, so the editor starts empty and entries() holds just what addEntry()
// accepted: 1 or 0. A refused entry must not mark the list as modified.
void tst_JapaneseEditor::readingsTypeableBothWaysAreAdded()
{
    QFETCH(QString, written);
    QFETCH(QString, reading);
    QFETCH(QString, note);
    Fixture f;
    QPointer<JapaneseEditor> editor = f.open();
    enter(editor, written, reading);
    QCOMPARE(editor->addEntry(), note.isEmpty());
    QCOMPARE(editor->entries().size(), note.isEmpty() ? 1 : 0);
    if (!note.isEmpty())
        QCOMPARE(TestSupport::labelText(editor, "Note"), note);
    QCOMPARE(editor->isModified(), note.isEmpty());
}

void tst_JapaneseEditor::aFileThatIsNotTextIsNeverWrittenOver()
{
    Fixture f;
    // The length is passed because the third byte is zero, where a QByteArray made from the
    // pointer alone would stop. The byte 0xff cannot occur in UTF-8.
    const QByteArray bytes("\xff\xfe\x00\x01 not text", 12);
    TestSupport::writeFile(f.listFile(), bytes);
    QPointer<JapaneseEditor> editor = f.open();
    QVERIFY(!editor->findChild<QPushButton*>(u"Save"_s)->isEnabled());
    enter(editor, u"犬"_s, u"いぬ"_s);
    QVERIFY(editor->addEntry());
    // save() refuses by itself, not only through the disabled button, even with a good entry
    // waiting.
    QVERIFY(!editor->save());
    QCOMPARE(TestSupport::readFile(f.listFile()), bytes);
}

void tst_JapaneseEditor::closingAsksForUnsavedChanges()
{
    Fixture f;
    QPointer<JapaneseEditor> editor = f.open();
    enter(editor, u"犬"_s, u"いぬ"_s);
    QVERIFY(editor->addEntry());
    // The words' editor's three choices: stay, close without saving, save and close.
    f.boxes.answers = {BoxAnswer::Cancel};
    editor->close();
    QVERIFY(editor->isVisible());
    QCOMPARE(f.boxes.shown.last().buttons, BoxButtons::SaveDiscardCancel);
    f.boxes.answers = {BoxAnswer::Discard};
    editor->close();
    // Retried with the event loop running, since the window may be deleted only after close() has
    // returned.
    QTRY_VERIFY(editor.isNull());
    // Discarding must not even create the file, so the next window starts from an empty list
    // again.
    QVERIFY(!QFile::exists(f.listFile()));

    editor = f.open();
    enter(editor, u"猫"_s, u"ねこ"_s);
    QVERIFY(editor->addEntry());
    f.boxes.answers = {BoxAnswer::Save};
    editor->close();
    QTRY_VERIFY(editor.isNull());
    // With no older lines to take a line end from, a new file gets a plain LF.
    QCOMPARE(TestSupport::readFile(f.listFile()), QByteArray("猫\tねこ\n"));
}

void tst_JapaneseEditor::theWordEditorOpensIt()
{
    Fixture f;
    QPointer<WordEditor> words = TestSupport::openShown(new WordEditor(f.services));
    auto* button = words->findChild<QPushButton*>(u"JapaneseList"_s);
    QVERIFY(button);
    QCOMPARE(button->text(), u"登録日本語(&J)..."_s);
    QTest::mouseClick(button, Qt::LeftButton);
    // Comparing the whole list also shows that one click asks for the window only once.
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::JapaneseEditor});
}

QTEST_MAIN(tst_JapaneseEditor)
#include "tst_JapaneseEditor.moc"
