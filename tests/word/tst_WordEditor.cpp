/*
 * Exercises the editor of the registered words: adding, editing in place, pasting, importing,
 * sorting, undoing, saving and closing. The fixture keeps two folders apart: the program's list is
 * the starting point and is never written, while saves go to a copy in the data folder, which is
 * read first once it exists. Tests queue the answers to message boxes in f.boxes.answers, act by
 * keyboard as a user would, and then compare the shown list, the editor's own words, the box texts
 * and the bytes on disk.
 */
#include "word/WordEditor.h"

#include "app/FileDialogs.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "word/WordLists.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the file dialog: it hands back the prepared answer and notes the filter, so the
// length of filters tells how often the editor asked.
class FakeFileDialogs final : public FileDialogs
{
public:
    std::optional<QString> openFile(QWidget*, const QString&, const QString&, const QString& filter) override
    {
        filters.append(filter);
        return answer;
    }
    // Without a value it stands for a dialog the user cancelled.
    std::optional<QString> answer;
    QStringList filters;
};

// A program folder with its own registered list and a data folder of its own beside it.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        QDir(folder()).mkpath(u"program"_s);
        QDir(folder()).mkpath(u"data"_s);
        // Both folder paths end in a slash, because the file names are simply appended to them.
        state.AppDir = folder() + u"program/"_s;
        state.DataDir = folder() + u"data/"_s;
        // The second word is quoted for its comma; kShipped lists the same three words as the
        // editor shows them.
        TestSupport::writeFile(state.AppDir + u"ttango.dat"_s, "asdf\r\n\"m,./\"\r\njkl;\r\n");
    }

    // Has to run before the other helpers that use list and entry, which are null until then. The
    // editor gets the address of dialogs, so a test may change the answer while the window is
    // open.
    QPointer<WordEditor> open()
    {
        QPointer<WordEditor> editor = TestSupport::openShown(new WordEditor(services, &dialogs));
        list = editor->findChild<QListWidget*>(u"WordList"_s);
        entry = editor->findChild<QLineEdit*>(u"WordEntry"_s);
        return editor;
    }

    // Reads the widget's rows. Tests compare this with editor->words() to catch a list on screen
    // that differs from the words held.
    QStringList shownWords() const
    {
        QStringList words;
        for (int row = 0; row < list->count(); ++row)
            words.append(list->item(row)->text());
        return words;
    }

    QStringList boxTexts() const
    {
        QStringList texts;
        for (const MessageBoxRequest& box : boxes.shown)
            texts.append(box.text);
        return texts;
    }

    // Typed key by key; a character no key of the test keyboard has comes as text alone.
    static void type(QWidget* target, const QString& text)
    {
        for (QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(target, char(character.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character),
                                    Qt::NoModifier);
        }
    }

    void key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
    }

    // A button's Alt letter clicks it a moment later, as a click the user can see.
    void alt(Qt::Key letter)
    {
        QTest::keyClick(list, letter, Qt::AltModifier);
        const QList<QPushButton*> buttons = list->window()->findChildren<QPushButton*>();
        // The click takes effect when the button is released, so its results can be checked once
        // no button is held down.
        QTRY_VERIFY(std::none_of(buttons.begin(), buttons.end(), [](QPushButton* b) { return b->isDown(); }));
    }

    FakeFileDialogs dialogs;
    QListWidget* list = nullptr;
    QLineEdit* entry = nullptr;
};

const QStringList kShipped{u"asdf"_s, u"m,./"_s, u"jkl;"_s};

} // namespace

class tst_WordEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void opensWithTheListTheDrillReads_data();
    void opensWithTheListTheDrillReads();
    void unreadableCopyIsTold();
    void entryIsAddedOrRefused_data();
    void entryIsAddedOrRefused();
    void everyChangeUndoesAndRedoes();
    void editInPlaceIsChecked_data();
    void editInPlaceIsChecked();
    void pasteOfSeveralLinesAddsEach_data();
    void pasteOfSeveralLinesAddsEach();
    void importReadsTheChosenFile_data();
    void importReadsTheChosenFile();
    void restoreAsksFirst();
    void savedListIsTheNextDrills();
    void wordTheDrillCannotAskBlocksTheSave();
    void failedSaveKeepsTheChanges();
    void closeWithUnsavedChangesAsks_data();
    void closeWithUnsavedChangesAsks();
    void saveThatFailsOnClosingKeepsTheWindow();
    void undoFollowsTheFocus_data();
    void undoFollowsTheFocus();
    void longWordIsWarned();
    void importSummaryStaysSmall();
    void importFailureNamesTheReason_data();
    void importFailureNamesTheReason();
};

// Runs after each test, failed ones too, so that no left-over window or clipboard text reaches the
// next one.
void tst_WordEditor::cleanup()
{
    QApplication::clipboard()->clear();
    TestSupport::deleteAllWindows();
}

// The last row has a word outside the drill's characters and a repeated one: the editor must show
// both as the file has them, so that the user can put them right.
void tst_WordEditor::opensWithTheListTheDrillReads_data()
{
    QTest::addColumn<QByteArray>("dataCopy"); // "<none>" without a copy in the data folder
    QTest::addColumn<QStringList>("words");
    QTest::newRow("the program's list without a copy") << QByteArray("<none>") << kShipped;
    QTest::newRow("the data folder's copy")
        << QByteArray("mine,\"a,b\"\r\n") << QStringList{u"mine"_s, u"a,b"_s};
    QTest::newRow("words the drill skips are shown too")
        << "ok\r\n" + TestSupport::cp932(u"かな"_s) + "\r\nok\r\n"
        << QStringList{u"ok"_s, u"かな"_s, u"ok"_s};
}

void tst_WordEditor::opensWithTheListTheDrillReads()
{
    QFETCH(QByteArray, dataCopy);
    QFETCH(QStringList, words);
    Fixture f;
    // Written before open(), which reads the list.
    if (dataCopy != "<none>")
        TestSupport::writeFile(f.state.DataDir + u"ttango.dat"_s, dataCopy);
    QPointer<WordEditor> editor = f.open();

    QCOMPARE(f.shownWords(), words);
    QCOMPARE(editor->words(), words);
    QVERIFY(!editor->isWindowModified());
    // With the three shipped words the label reads 3, followed by the limit of 651.
    QCOMPARE(TestSupport::labelText(editor, "Count"), u"%1 語（651 語まで）"_s.arg(words.size()));
    // The entry field has the focus at once, so a word can be typed without a click.
    QCOMPARE(QApplication::focusWidget(), f.entry);
    QVERIFY(f.boxes.shown.isEmpty());
}

void tst_WordEditor::unreadableCopyIsTold()
{
    Fixture f;
    // A folder where the data folder's copy should be.
    QVERIFY(QDir(f.state.DataDir).mkdir(u"ttango.dat"_s));
    QPointer<WordEditor> editor = f.open();
    QCOMPARE(f.boxTexts(), QStringList{u"単語ファイルを読めませんでした\r\n"_s + f.state.DataDir +
                                       u"ttango.dat\r\n保存すると、この一覧で置き換わります"_s});
    // The editor stays empty and does not fall back to the program's list; the box has told the
    // user that a save would replace what is there.
    QVERIFY(editor->words().isEmpty());
}

// A selectionStart of -1 means nothing is selected. An entry that is added leaves the field empty;
// a refused one stays exactly as typed, blanks included, for the user to correct.
void tst_WordEditor::entryIsAddedOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<BoxAnswer>>("answers");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("entryAfter");
    QTest::addColumn<int>("selectionStart");

    const QList<BoxAnswer> none;
    QTest::newRow("a new word goes to the end")
        << u"typing"_s << none << kShipped + QStringList{u"typing"_s} << QStringList() << QString() << -1;
    QTest::newRow("blanks around dropped")
        << u"  home "_s << none << kShipped + QStringList{u"home"_s} << QStringList() << QString() << -1;
    QTest::newRow("empty refused") << u"   "_s << none << kShipped << QStringList{u"単語を入力してください"_s}
                                   << u"   "_s << -1;
    // The selection marks the first character that cannot be asked. It counts in the text as
    // typed: a blank at 0, a at 1, the kana at 2.
    QTest::newRow("kana refused and marked")
        << u" aかa"_s << none << kShipped << QStringList{u"「か」は単語練習で出題できない文字です"_s}
        << u" aかa"_s << 2;
    // The box counts places from 1, so the word in row 2 is called the third.
    QTest::newRow("duplicate kept out when not wanted")
        << u"jkl;"_s << QList<BoxAnswer>{BoxAnswer::No} << kShipped
        << QStringList{u"「jkl;」は 3 番目にもあります\r\nもう一つ追加しますか？"_s} << u"jkl;"_s << -1;
    QTest::newRow("duplicate added when wanted")
        << u"jkl;"_s << QList<BoxAnswer>{BoxAnswer::Yes} << kShipped + QStringList{u"jkl;"_s}
        << QStringList{u"「jkl;」は 3 番目にもあります\r\nもう一つ追加しますか？"_s} << QString() << -1;
}

void tst_WordEditor::entryIsAddedOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QList<BoxAnswer>, answers);
    QFETCH(QStringList, words);
    QFETCH(QStringList, boxes);
    QFETCH(QString, entryAfter);
    QFETCH(int, selectionStart);
    Fixture f;
    // The answers have to be queued before the key that brings up the question.
    f.boxes.answers = answers;
    QPointer<WordEditor> editor = f.open();

    f.type(f.entry, typed);
    f.key(f.entry, Qt::Key_Return);

    QCOMPARE(f.shownWords(), words);
    QCOMPARE(f.boxTexts(), boxes);
    QCOMPARE(f.entry->text(), entryAfter);
    QCOMPARE(f.entry->selectionStart(), selectionStart);
    // Only a real change may mark the window as modified; a refused or declined word must not.
    QCOMPARE(editor->isWindowModified(), words != kShipped);
    // The new word also becomes the current row.
    if (words != kShipped)
        QCOMPARE(f.list->currentRow(), words.size() - 1);
}

void tst_WordEditor::everyChangeUndoesAndRedoes()
{
    Fixture f;
    QPointer<WordEditor> editor = f.open();
    // Keeps the list after each change, so that undo and redo can be checked against every state
    // in between.
    QList<QStringList> steps{kShipped};

    f.type(f.entry, u"zoo"_s);
    f.key(f.entry, Qt::Key_Return);
    steps.append(f.shownWords());
    f.alt(Qt::Key_O); // sort
    steps.append(f.shownWords());
    f.list->setFocus();
    f.list->setCurrentRow(0);
    // Ctrl+Down moves the current word one place down: asdf goes from row 0 to row 1, behind jkl;.
    f.key(f.list, Qt::Key_Down, Qt::ControlModifier);
    steps.append(f.shownWords());
    // The current row has followed the moved word, so Delete removes asdf and not the word now in
    // row 0.
    f.key(f.list, Qt::Key_Delete);
    steps.append(f.shownWords());

    QCOMPARE(steps, (QList<QStringList>{kShipped,
                                        {u"asdf"_s, u"m,./"_s, u"jkl;"_s, u"zoo"_s},
                                        {u"asdf"_s, u"jkl;"_s, u"m,./"_s, u"zoo"_s},
                                        {u"jkl;"_s, u"asdf"_s, u"m,./"_s, u"zoo"_s},
                                        {u"jkl;"_s, u"m,./"_s, u"zoo"_s}}));

    // Five states make four steps: the loop runs from index 3 to 0, one Ctrl+Z for each.
    for (qsizetype step = steps.size() - 2; step >= 0; --step) {
        f.key(f.list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.shownWords(), steps[step]);
    }
    // Undoing everything leads back to the list as opened, which counts as unmodified.
    QVERIFY(!editor->isWindowModified());
    for (qsizetype step = 1; step < steps.size(); ++step) {
        f.key(f.list, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(f.shownWords(), steps[step]);
    }
    QVERIFY(editor->isWindowModified());
    QCOMPARE(editor->words(), steps.last());
    QVERIFY(f.boxes.shown.isEmpty());
}

void tst_WordEditor::editInPlaceIsChecked_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("boxes");
    QTest::newRow("changed") << u" fdsa "_s << QStringList{u"fdsa"_s, u"m,./"_s, u"jkl;"_s} << QStringList();
    // U+00A5 is stored as a backslash, the character of the yen key, so C: followed by a yen sign
    // becomes C:\.
    QTest::newRow("yen sign taken as the yen key")
        << u"C:\u00A5"_s << QStringList{u"C:\\"_s, u"m,./"_s, u"jkl;"_s} << QStringList();
    // Blanks around a word are dropped, as in the row above with fdsa, but one inside it is
    // refused; the message names it in words because it would not be visible.
    QTest::newRow("refused word goes back")
        << u"as df"_s << kShipped << QStringList{u"「空白」は単語練習で出題できない文字です"_s};
    QTest::newRow("emptied word goes back")
        << QString() << kShipped << QStringList{u"単語を入力してください"_s};
}

void tst_WordEditor::editInPlaceIsChecked()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, words);
    QFETCH(QStringList, boxes);
    Fixture f;
    QPointer<WordEditor> editor = f.open();
    f.list->setFocus();
    f.list->setCurrentRow(0);

    // F2 opens a line edit inside the list. The test finds it through the focus and makes sure
    // that it is not the entry field.
    f.key(f.list, Qt::Key_F2);
    QWidget* field = QApplication::focusWidget();
    QVERIFY(qobject_cast<QLineEdit*>(field) && field != f.entry);
    // The old word is removed first. With nothing typed after it, as in the last row, Enter
    // confirms an empty word.
    qobject_cast<QLineEdit*>(field)->selectAll();
    f.key(field, Qt::Key_Backspace);
    f.type(field, typed);
    f.key(field, Qt::Key_Return);
    // The check may come after Enter has been handled, so the results are waited for.
    QTRY_COMPARE(editor->words(), words);

    QTRY_COMPARE(f.boxTexts(), boxes);
    QCOMPARE(f.shownWords(), words);
    QCOMPARE(editor->isWindowModified(), words != kShipped);
    if (boxes.isEmpty())
        return;
    // Refused, the word opens again with what was typed, to be corrected.
    QTRY_VERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                QApplication::focusWidget() != f.entry);
    auto* reopened = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QCOMPARE(reopened->text(), typed);
    if (typed.trimmed().isEmpty()) {
        // Given up: the word stays as it was.
        f.key(reopened, Qt::Key_Escape);
        QTRY_VERIFY(QApplication::focusWidget() == f.list);
        QCOMPARE(editor->words(), kShipped);
    } else {
        // Corrected where it went wrong, and taken.
        f.key(reopened, Qt::Key_End);
        // From the end of "as df" the three presses remove f, d and the blank; as and the typed dg
        // then make asdg.
        f.key(reopened, Qt::Key_Backspace);
        f.key(reopened, Qt::Key_Backspace);
        f.key(reopened, Qt::Key_Backspace);
        f.type(reopened, u"dg"_s);
        QCOMPARE(reopened->text(), u"asdg"_s);
        f.key(reopened, Qt::Key_Return);
        QTRY_COMPARE(editor->words().first(), u"asdg"_s);
    }
    QCOMPARE(f.shownWords(), editor->words());
}

void tst_WordEditor::pasteOfSeveralLinesAddsEach_data()
{
    QTest::addColumn<bool>("intoEntry");
    QTest::newRow("into the list") << false;
    QTest::newRow("into the entry field") << true;
}

void tst_WordEditor::pasteOfSeveralLinesAddsEach()
{
    QFETCH(bool, intoEntry);
    Fixture f;
    QPointer<WordEditor> editor = f.open();
    // Five lines: one and two are added, two without its blanks, the empty line is passed over
    // without a word, the kana are refused, and asdf is added although it is there already.
    QApplication::clipboard()->setText(u"one\r\n two \n\nかな\nasdf\n"_s);
    QWidget* target = intoEntry ? static_cast<QWidget*>(f.entry) : f.list;
    target->setFocus();

    f.key(target, Qt::Key_V, Qt::ControlModifier);

    // A repeated word brings no question here, unlike a typed one; the summary counts it instead.
    QCOMPARE(f.shownWords(), (kShipped + QStringList{u"one"_s, u"two"_s, u"asdf"_s}));
    const QString summary =
        u"3 語を追加しました\r\n（うち 1 語は、同じ単語がすでにあります）\r\n\r\n"
        u"追加しなかった単語: 1 語\r\n「かな」: 「か」「な」は単語練習で出題できない文字です"_s;
    QCOMPARE(f.boxTexts(), QStringList{summary});
    // Pasting several lines into the entry field adds words and must leave no text in the field
    // itself.
    QVERIFY(f.entry->text().isEmpty());
    // One paste is one step.
    f.key(f.list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.shownWords(), kShipped);

    // One line in the entry field is ordinary typing.
    QApplication::clipboard()->setText(u"single"_s);
    f.entry->setFocus();
    f.key(f.entry, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(f.entry->text(), u"single"_s);
    QCOMPARE(f.shownWords(), kShipped);
}

// The rows differ in how a comma is read: in the .dat list it separates words unless quoted, in
// the plain text the whole line a,b is one word.
void tst_WordEditor::importReadsTheChosenFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("added");
    QTest::newRow("a word list") << u"words.dat"_s << QByteArray("\"a,b\",cd\r\nef\r\n")
                                 << QStringList{u"a,b"_s, u"cd"_s, u"ef"_s};
    QTest::newRow("plain text, one per line")
        << u"words.txt"_s << QByteArray("a,b\ncd\n") << QStringList{u"a,b"_s, u"cd"_s};
}

void tst_WordEditor::importReadsTheChosenFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, added);
    Fixture f;
    const QString path = f.folder() + fileName;
    TestSupport::writeFile(path, bytes);
    QPointer<WordEditor> editor = f.open();

    // First a cancelled dialog: the editor has asked once, and the list stays as it was.
    f.dialogs.answer = std::nullopt;
    f.alt(Qt::Key_I);
    QCOMPARE(f.dialogs.filters.size(), 1);
    QCOMPARE(f.shownWords(), kShipped);

    f.dialogs.answer = path;
    f.alt(Qt::Key_I);
    QCOMPARE(f.shownWords(), (kShipped + added));
    QVERIFY(f.boxes.shown.isEmpty());
    // When nothing was refused, the note in the window is enough and no box appears.
    QCOMPARE(TestSupport::labelText(editor, "Note"), u"%1 語を追加しました"_s.arg(added.size()));

    // The first choice shows both kinds of file.
    QVERIFY2(f.dialogs.filters.first().section(u";;"_s, 0, 0).contains(u"*.dat *.txt"_s),
             qPrintable(f.dialogs.filters.first()));
}

void tst_WordEditor::restoreAsksFirst()
{
    Fixture f;
    TestSupport::writeFile(f.state.DataDir + u"ttango.dat"_s, "mine\r\n");
    QPointer<WordEditor> editor = f.open();
    const QString question =
        u"登録単語をプログラムに付いていた単語に戻しますか？\r\n保存するまで、単語ファイルは変わりません"_s;

    // Each assignment replaces the queue, so each Alt+R finds exactly the one answer meant for it.
    f.boxes.answers = {BoxAnswer::No};
    f.alt(Qt::Key_R);
    QCOMPARE(f.shownWords(), QStringList{u"mine"_s});

    f.boxes.answers = {BoxAnswer::Yes};
    f.alt(Qt::Key_R);
    QCOMPARE(f.shownWords(), kShipped);
    QCOMPARE(f.boxTexts(), (QStringList{question, question}));
    QVERIFY(editor->isWindowModified());
    // Nothing is written before the save.
    QCOMPARE(TestSupport::readFile(f.state.DataDir + u"ttango.dat"_s), QByteArray("mine\r\n"));

    // Restoring is a single step in the undo history, so one Ctrl+Z brings the user's own list
    // back.
    f.key(f.list, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.shownWords(), QStringList{u"mine"_s});
}

void tst_WordEditor::savedListIsTheNextDrills()
{
    Fixture f;
    QPointer<WordEditor> editor = f.open();
    f.type(f.entry, u"C:\\"_s);
    f.key(f.entry, Qt::Key_Return);
    QVERIFY(editor->isWindowModified());

    // Sent to the entry field to show that Ctrl+S saves from there as well.
    f.key(f.entry, Qt::Key_S, Qt::ControlModifier);

    QVERIFY(!editor->isWindowModified());
    // Only the word with a comma is put in quotes; the backslash is written as it is.
    QCOMPARE(TestSupport::readFile(f.state.DataDir + u"ttango.dat"_s),
             QByteArray("asdf\r\n\"m,./\"\r\njkl;\r\nC:\\\r\n"));
    QCOMPARE(TestSupport::readFile(f.state.AppDir + u"ttango.dat"_s),
             QByteArray("asdf\r\n\"m,./\"\r\njkl;\r\n"));
    // The copy saved a moment ago makes the data folder the place the drill reads from.
    const QString folder = WordLists::ListFolder(f.state, WordLists::kRegisteredList);
    QCOMPARE(folder, f.state.DataDir);
    const WordLists::WordListLoad load = WordLists::LoadWordList(folder, WordLists::kRegisteredList, f.state);
    // Four words, so the last index is 3 and the new word stands at WordList[3].
    QCOMPARE(load.lastIndex, 3);
    QCOMPARE(f.state.WordList[3], u"C:\\"_s);
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(TestSupport::labelText(editor, "Note"), u"保存しました。次の単語練習から使われます"_s);
}

void tst_WordEditor::wordTheDrillCannotAskBlocksTheSave()
{
    Fixture f;
    const QByteArray copy = TestSupport::cp932(u"ok\r\nかな\r\n"_s);
    TestSupport::writeFile(f.state.DataDir + u"ttango.dat"_s, copy);
    QPointer<WordEditor> editor = f.open();
    f.list->setCurrentRow(1);
    // Selecting the word shows it in the note with its two refused characters in red and
    // underlined, before any save is tried.
    QCOMPARE(TestSupport::labelText(editor, "Note"),
             u"<span style=\"color:#c00000; text-decoration:underline;\">か</span>"
             u"<span style=\"color:#c00000; text-decoration:underline;\">な</span><br>"
             u"「か」「な」は単語練習で出題できない文字です。この単語は出題されません"_s);
    // Moves away from the bad word, so that finding row 1 current again below shows that the
    // refused save went there.
    f.list->setCurrentRow(0);

    f.alt(Qt::Key_S);

    const QString refusal =
        u"2 番目の「かな」: 「か」「な」は単語練習で出題できない文字です\r\n直すか削除してから保存してください"_s;
    QCOMPARE(f.boxTexts(), QStringList{refusal});
    QCOMPARE(f.list->currentRow(), 1);
    // One bad word stops the whole save: the file keeps its bytes, and the good word is not
    // written alone.
    QCOMPARE(TestSupport::readFile(f.state.DataDir + u"ttango.dat"_s), copy);

    // Deleted, the rest is saved.
    f.key(f.list, Qt::Key_Delete);
    f.alt(Qt::Key_S);
    QCOMPARE(TestSupport::readFile(f.state.DataDir + u"ttango.dat"_s), QByteArray("ok\r\n"));
}

void tst_WordEditor::failedSaveKeepsTheChanges()
{
    Fixture f;
    const QString target = f.state.DataDir + u"ttango.dat"_s;
    TestSupport::writeFile(target, "old\r\n");
    // A read-only file makes the save fail while the list can still be read at opening.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QPointer<WordEditor> editor = f.open();
    f.type(f.entry, u"new"_s);
    f.key(f.entry, Qt::Key_Return);

    f.alt(Qt::Key_S);

    const QString failure = u"単語ファイルを保存できませんでした\r\n"_s + target +
                            u"\r\n前の単語ファイルはそのまま残っています"_s;
    QCOMPARE(f.boxTexts(), QStringList{failure});
    // A save that fails must leave the old file complete, as the box tells the user.
    QCOMPARE(TestSupport::readFile(target), QByteArray("old\r\n"));
    // The changes stay in the window and still count as unsaved, so a later close will ask again.
    QVERIFY(editor->isWindowModified());
    QCOMPARE(editor->words(), (QStringList{u"old"_s, u"new"_s}));
}

// closed tells whether the window goes away and saved whether the file is written. Only Save does
// both, and staying does neither.
void tst_WordEditor::closeWithUnsavedChangesAsks_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QList<BoxAnswer>>("answers");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("nothing changed closes at once") << false << QList<BoxAnswer>{} << true << false;
    QTest::newRow("staying keeps the changes")
        << true << QList<BoxAnswer>{BoxAnswer::Cancel} << false << false;
    QTest::newRow("closing without saving drops them")
        << true << QList<BoxAnswer>{BoxAnswer::Discard} << true << false;
    QTest::newRow("保存して閉じる saves, then closes")
        << true << QList<BoxAnswer>{BoxAnswer::Save} << true << true;
}

void tst_WordEditor::closeWithUnsavedChangesAsks()
{
    QFETCH(bool, changed);
    QFETCH(QList<BoxAnswer>, answers);
    QFETCH(bool, closed);
    QFETCH(bool, saved);
    Fixture f;
    f.boxes.answers = answers;
    QPointer<WordEditor> editor = f.open();
    if (changed) {
        f.type(f.entry, u"new"_s);
        f.key(f.entry, Qt::Key_Return);
    }

    // Escape in the list asks the window to close.
    f.key(f.list, Qt::Key_Escape);

    // Without changes there is nothing to ask, so no box may appear.
    QCOMPARE(f.boxes.shown.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(f.boxes.shown[0].text, u"保存していない変更があります\r\n保存して閉じますか？"_s);
        QCOMPARE(f.boxes.shown[0].buttons, BoxButtons::SaveDiscardCancel);
        QCOMPARE(f.boxes.shown[0].defaultAnswer, BoxAnswer::Save);
    }
    // A closed window is hidden first and deleted later from the event loop, so the editor can
    // still be asked here.
    QCOMPARE(editor->isVisible(), !closed);
    // Closing leads back to the title window, while staying must not open another one.
    QCOMPARE(f.navigator.shownWindows, closed ? QList<WindowId>{WindowId::Title} : QList<WindowId>{});
    if (saved)
        QCOMPARE(TestSupport::readFile(f.state.DataDir + u"ttango.dat"_s),
                 QByteArray("asdf\r\n\"m,./\"\r\njkl;\r\nnew\r\n"));
    else
        QVERIFY(!QFile::exists(f.state.DataDir + u"ttango.dat"_s));
}

void tst_WordEditor::saveThatFailsOnClosingKeepsTheWindow()
{
    Fixture f;
    const QString target = f.state.DataDir + u"ttango.dat"_s;
    TestSupport::writeFile(target, "old\r\n");
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The single answer is for the question whether to save; the failure that follows just informs
    // the user.
    f.boxes.answers = {BoxAnswer::Save};
    QPointer<WordEditor> editor = f.open();
    f.type(f.entry, u"new"_s);
    f.key(f.entry, Qt::Key_Return);

    f.key(f.list, Qt::Key_Escape);

    QCOMPARE(f.boxes.shown.size(), 2); // the question, then why the save failed
    // Closing after a failed save would lose the words, so the window has to stay with its
    // changes.
    QVERIFY(editor->isVisible());
    QVERIFY(editor->isWindowModified());
    QVERIFY(f.navigator.shownWindows.isEmpty());
}

// The entry field and the list each have their own history. In the field the keys serve the typing
// first and reach the list when the field has nothing to undo or redo.
void tst_WordEditor::undoFollowsTheFocus_data()
{
    QTest::addColumn<bool>("inEntry");
    QTest::addColumn<QString>("typedAfter"); // typed into the entry field after the word is added
    QTest::addColumn<int>("undos");          // Ctrl+Z pressed so many times
    QTest::addColumn<bool>("redo");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("entryText");

    const QStringList added = kShipped + QStringList{u"zoo"_s};
    QTest::newRow("entry, nothing typed: Ctrl+Z undoes the add")
        << true << QString() << 1 << false << kShipped << QString();
    QTest::newRow("entry, typing: Ctrl+Z undoes the typing")
        << true << u"ab"_s << 1 << false << added << QString();
    QTest::newRow("entry, nothing typed: Ctrl+Y redoes the add")
        << true << QString() << 1 << true << added << QString();
    QTest::newRow("entry, typing undone: Ctrl+Y redoes the typing")
        << true << u"ab"_s << 1 << true << added << u"ab"_s;
    // The typing undone, then the add: Ctrl+Y in the field gives the typing back first.
    QTest::newRow("entry, typing and add undone: Ctrl+Y redoes the typing")
        << true << u"xy"_s << 2 << true << kShipped << u"xy"_s;
    QTest::newRow("list: Ctrl+Z undoes the add") << false << QString() << 1 << false << kShipped << QString();
    QTest::newRow("list: Ctrl+Y redoes the add") << false << QString() << 1 << true << added << QString();
}

void tst_WordEditor::undoFollowsTheFocus()
{
    QFETCH(bool, inEntry);
    QFETCH(QString, typedAfter);
    QFETCH(int, undos);
    QFETCH(bool, redo);
    QFETCH(QStringList, words);
    QFETCH(QString, entryText);
    Fixture f;
    QPointer<WordEditor> editor = f.open();
    f.type(f.entry, u"zoo"_s);
    f.key(f.entry, Qt::Key_Return);
    QWidget* target = inEntry ? static_cast<QWidget*>(f.entry) : f.list;
    target->setFocus();
    // Goes to the entry field whatever the target is; the rows for the list leave it empty.
    f.type(f.entry, typedAfter);

    for (int i = 0; i < undos; ++i)
        f.key(target, Qt::Key_Z, Qt::ControlModifier);
    if (redo) {
        // Ctrl+Y after an undo: of the list where nothing of the field was undone, else of the field.
        if (typedAfter.isEmpty())
            QCOMPARE(f.shownWords(), kShipped);
        f.key(target, Qt::Key_Y, Qt::ControlModifier);
    }

    QCOMPARE(f.shownWords(), words);
    QCOMPARE(f.entry->text(), entryText);
}

void tst_WordEditor::longWordIsWarned()
{
    Fixture f;
    QPointer<WordEditor> editor = f.open();
    // One character over the 39 that fit the practice line: the word is still accepted, with a
    // note instead of a box.
    f.type(f.entry, QString(40, u'w'));
    f.key(f.entry, Qt::Key_Return);
    QCOMPARE(editor->words().last(), QString(40, u'w'));
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(TestSupport::labelText(editor, "Note"),
             u"40 文字の単語です。単語練習の行に収まるのは 39 文字までで、長い単語は中ほどしか見えません"_s);

    // Exactly 39 characters fit, so the note from the longer word has to disappear.
    f.type(f.entry, QString(39, u'v'));
    f.key(f.entry, Qt::Key_Return);
    QCOMPARE(TestSupport::labelText(editor, "Note"), QString());
}

void tst_WordEditor::importSummaryStaysSmall()
{
    Fixture f;
    const QString path = f.folder() + u"long.txt"_s;
    // The cut falls on a character outside the basic plane: it is shown whole and counted once.
    QByteArray bytes = "ok\n" + (QString(19, u'あ') + u"😀"_s + QString(1980, u'あ')).toUtf8() + "\n";
    // The third line is made of 300 different characters that cannot be asked, enough to flood the
    // message if each were named.
    for (int i = 0; i < 300; ++i)
        bytes += QString(QChar(0x4E00 + i)).toUtf8();
    // The last line is too long for the practice line but valid, so it is added and counted in the
    // remark on long words.
    bytes += "\n" + QByteArray(60, 'w') + "\n";
    TestSupport::writeFile(path, bytes);
    QPointer<WordEditor> editor = f.open();
    f.dialogs.answer = path;

    f.alt(Qt::Key_I);

    QCOMPARE(f.boxTexts().size(), 1);
    const QStringList lines = f.boxTexts().first().split(u"\r\n"_s);
    // Two lines on what was added, an empty one, the number refused and one line for each of the
    // two refused words.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], u"2 語を追加しました"_s);
    QCOMPARE(lines[1], u"（うち 1 語は 39 文字より長く、単語練習では中ほどしか見えません）"_s);
    // The word is cut after 20 characters, 19 kana and the whole emoji, and each refused character
    // is named once however often it occurs.
    QCOMPARE(lines[4], u"「"_s + QString(19, u'あ') +
                           u"😀…」（2000 文字）: 「あ」「😀」は単語練習で出題できない文字です"_s);
    // The 300 characters are cut short with など, which keeps the line under 100 units.
    QVERIFY2(lines[5].size() < 100, qPrintable(lines[5]));
    QVERIFY(lines[5].contains(u"など"_s));
}

// told holds two parts split at the bar: what failed and why. The box puts the path between them.
void tst_WordEditor::importFailureNamesTheReason_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("told");
    QTest::newRow("missing") << u"missing.txt"_s << u"ファイルを読めませんでした|ファイルが見つかりません"_s;
    QTest::newRow("a folder")
        << u"folder.txt"_s
        << u"ファイルを読めませんでした|普通のファイルではありません（フォルダーや装置は取り込めません）"_s;
    QTest::newRow("too large")
        << u"large.txt"_s
        << u"ファイルを読めませんでした|ファイルが大きすぎます（取り込めるのは 4 MB まで）"_s;
    QTest::newRow("NUL bytes")
        << u"binary.dat"_s
        << u"ファイルを取り込めませんでした|テキストファイルではありません（NUL 文字があります）"_s;
}

void tst_WordEditor::importFailureNamesTheReason()
{
    QFETCH(QString, fileName);
    QFETCH(QString, told);
    Fixture f;
    const QString path = f.folder() + fileName;
    if (fileName == u"folder.txt"_s)
        QVERIFY(QDir().mkpath(path));
    // One byte over 4 MB, the smallest size that must be refused.
    if (fileName == u"large.txt"_s)
        TestSupport::writeFile(path, QByteArray(4 * 1024 * 1024 + 1, 'a'));
    // The length is given because the text alone would end at its first NUL byte. The literal is
    // split after \x7F so that the E and F of the next part are not read as more hex digits.
    if (fileName == u"binary.dat"_s)
        TestSupport::writeFile(path, QByteArray("\x7F"
                                                "ELF\x02\x01\x01\0\0\0a,b\r\n",
                                                16));
    QPointer<WordEditor> editor = f.open();
    f.dialogs.answer = path;

    f.alt(Qt::Key_I);

    const QStringList parts = told.split(u'|');
    QCOMPARE(f.boxTexts(), QStringList{parts[0] + u"\r\n"_s + path + u"\r\n"_s + parts[1]});
    // A failed import adds nothing, not even the readable a,b at the end of the binary file.
    QCOMPARE(f.shownWords(), kShipped);
}

QTEST_MAIN(tst_WordEditor)
#include "tst_WordEditor.moc"
