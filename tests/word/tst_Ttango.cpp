/*
 * Drives the dialog that chooses a word list and a time mode, and checks when it starts a run,
 * warns or cancels. The fixture fills the shared state with values that a start from the C list
 * would overwrite, so a test can tell whether the dialog touched it. Keys go to whichever control
 * has the focus, which makes the path from list to combo to OK part of what is tested. The outcome
 * is read from the navigator, the recorded boxes and the state; a dialog that has moved on must
 * also delete itself.
 */
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"
#include "word/Ttango.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using TestSupport::typeToFocus;

namespace {

// A program folder holding the C list only.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        state.AppDir = folder();
        TestSupport::writeFile(state.AppDir + QStringLiteral("tc.dat"),
                               TestSupport::cp932(QStringLiteral("int\r\nchar\r\nvoid\r\n")));
        // Leftovers of an earlier run. Starting the C list changes the first three to 0, 2 and 2,
        // so none of them can survive a start unnoticed.
        state.FirstKey = 14;
        state.LastKey = 25;
        state.CourseNo = 1;
        state.TimeMode = TimeModeValue::Minute;
    }

    // For the paths that start nothing. The empty first word shows that no list was loaded either.
    // A failed check here marks the test as failed but returns only from this helper.
    void verifyStateUnchanged() const
    {
        QCOMPARE(state.FirstKey, 14);
        QCOMPARE(state.LastKey, 25);
        QCOMPARE(state.CourseNo, 1);
        QCOMPARE(state.TimeMode, TimeModeValue::Minute);
        QVERIFY(state.WordList[0].isEmpty());
    }
};

// The combo is editable, so the focus usually sits in the line edit inside it and not on the combo
// itself.
bool comboHasFocus(const QComboBox* combo)
{
    return QApplication::focusWidget() == combo || combo->isAncestorOf(QApplication::focusWidget());
}

} // namespace

class tst_Ttango : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithNothingChosen();
    void keyboardAloneStartsTheRun();
    void keyInComboGoesOnToOkAndStillTypes();
    void okWithoutListWarnsAndStays();
    void missingListWarnsAndStays();
    void doubleClickStarts();
    void escapeCancels_data();
    void escapeCancels();
};

void tst_Ttango::opensWithNothingChosen()
{
    Fixture f;
    f.state.TimeMode = TimeModeValue::Unlimited; // chosen by an earlier dialog: not shown again
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    // Object names are matched by case, and this one starts with a small letter, unlike Command2.
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Command2"));
    QVERIFY(list && combo && ok && cancel);

    // The order matters: the row becomes the course number, so row 2 is course 2, the C list, and
    // row 8 is course 8, the registered words.
    const QStringList lists{QStringLiteral("基礎英単語"), QStringLiteral("ＢＡＳＩＣ"),
                            QStringLiteral("Ｃ言語"),     QStringLiteral("ＭＳ－ＤＯＳ"),
                            QStringLiteral("ＣＯＢＯＬ"), QStringLiteral("ＦＯＲＴＲＡＮ"),
                            QStringLiteral("ＣＡＳＬ"),   QStringLiteral("Ｖｉｓｕａｌ ＢＡＳＩＣ"),
                            QStringLiteral("登録単語")};
    QStringList shown;
    for (int row = 0; row < list->count(); ++row)
        shown.append(list->item(row)->text());
    QCOMPARE(shown, lists);
    // The list has the focus but no choice yet; okWithoutListWarnsAndStays depends on that.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(combo->currentText(), QStringLiteral("３０秒モード"));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QStringLiteral("１分モード"));
    QCOMPARE(combo->itemText(2), QStringLiteral("無制限"));
    QVERIFY(combo->isEditable());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("単語練習"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("練習単語(&L)"));
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("Label2"))->text(), QStringLiteral("練習モード(&M)"));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    // With a default button, Enter in the list could press OK at once instead of moving on to the
    // combo.
    QVERIFY(!ok->isDefault() && !cancel->isDefault());
    QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QCOMPARE(QApplication::focusWidget(), list);

    QCOMPARE(TestSupport::childrenOutside(*dialog, 3), QStringList());
    // Nothing closed this dialog, so the test deletes it while the services it was built on still
    // exist.
    delete dialog;
}

void tst_Ttango::keyboardAloneStartsTheRun()
{
    Fixture f;
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));

    // The first arrow press chooses the first list; arrows and other characters keep the focus
    // in the list, only Enter moves on.
    for (int i = 0; i < 3; ++i)
        typeToFocus(Qt::Key_Down);
    // The three presses go to rows 0, 1 and 2.
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("Ｃ言語"));
    QTest::keyClick(list, Qt::Key_1);
    QCOMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("Ｃ言語"));

    // Enter moves the focus on and must leave the chosen list as it is.
    typeToFocus(Qt::Key_Return);
    QVERIFY(comboHasFocus(combo));
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("Ｃ言語"));
    // One step down from the first mode, 30 seconds, gives one minute.
    typeToFocus(Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("１分モード"));
    QVERIFY(f.navigator.shownWindows.isEmpty());

    typeToFocus(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), ok);
    QCOMPARE(combo->count(), 3); // Enter added nothing to the modes
    QVERIFY(f.navigator.shownWindows.isEmpty());

    // The fixture already holds Minute, so the state is set to another mode here; finding Minute
    // again below proves that it came from the combo.
    f.state.TimeMode = TimeModeValue::Unlimited;
    typeToFocus(Qt::Key_Return);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::WordRun});
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.state.CourseNo, 2);
    QCOMPARE(f.state.FirstKey, 0);
    // Three words, int, char and void, have the indices 0 to 2.
    QCOMPARE(f.state.LastKey, 2);
    QCOMPARE(f.state.TimeMode, TimeModeValue::Minute);
    QCOMPARE(f.state.WordList[1], QStringLiteral("char"));
    QTRY_VERIFY(dialog.isNull());
}

void tst_Ttango::keyInComboGoesOnToOkAndStillTypes()
{
    Fixture f;
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));
    list->setCurrentRow(2);
    combo->setFocus();
    QVERIFY(comboHasFocus(combo));

    // The letter does two things: it moves the focus to OK and still lands in the text of the
    // combo, in lower case as no Shift is held.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QCOMPARE(QApplication::focusWidget(), ok);
    QCOMPARE(combo->currentText(), QStringLiteral("３０秒モードx"));

    // A mode text that names no mode keeps the last run's mode.
    typeToFocus(Qt::Key_Space);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::WordRun});
    // Minute is what the fixture put there. Falling back to the first mode would have given 30
    // seconds.
    QCOMPARE(f.state.TimeMode, TimeModeValue::Minute);
    QCOMPARE(f.state.CourseNo, 2);
    QTRY_VERIFY(dialog.isNull());
}

void tst_Ttango::okWithoutListWarnsAndStays()
{
    Fixture f;
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));
    ok->setFocus();
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, QStringLiteral("練習したい単語を\r\n選んでください"));
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("単語練習"));
    QCOMPARE(f.boxes.shown.first().icon, BoxIcon::Warning);
    // The focus goes back to the list, where the missing choice has to be made.
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(f.navigator.shownWindows.isEmpty());
    QVERIFY(dialog && dialog->isVisible());
    f.verifyStateUnchanged();
    delete dialog;
}

void tst_Ttango::missingListWarnsAndStays()
{
    Fixture f;
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));
    // Row 8 is read from ttango.dat, which this fixture does not write.
    list->setCurrentRow(8);
    ok->setFocus();
    typeToFocus(Qt::Key_Return);

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, QStringLiteral("単語ファイルが見つかりません\r\nttango.dat"));
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("単語練習"));
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(f.navigator.shownWindows.isEmpty());
    QVERIFY(dialog && dialog->isVisible());
    // The failed load must not have disturbed the old range, course or words.
    f.verifyStateUnchanged();

    // Another list still starts from the same dialog.
    list->setCurrentRow(2);
    // The warning moved the focus to the list, so OK needs it again before Enter.
    ok->setFocus();
    typeToFocus(Qt::Key_Return);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::WordRun});
    QCOMPARE(f.state.CourseNo, 2);
    QTRY_VERIFY(dialog.isNull());
}

void tst_Ttango::doubleClickStarts()
{
    Fixture f;
    // Two words on one line: the first comma separates them, the quoted one belongs to the second
    // word. That gives the last index 1 and a,b as WordList[1].
    TestSupport::writeFile(f.state.AppDir + QStringLiteral("ttango.dat"), QByteArray("Kibarin,\"a,b\"\r\n"));
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    combo->setCurrentIndex(2);

    // The list shows fewer rows than it holds.
    list->scrollToItem(list->item(8));
    const QPoint centre = list->visualItemRect(list->item(8)).center();
    // A real double click begins with a single one, which must select the row without starting
    // anything yet.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);

    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::WordRun});
    QCOMPARE(f.state.CourseNo, 8);
    QCOMPARE(f.state.FirstKey, 0);
    QCOMPARE(f.state.LastKey, 1);
    QCOMPARE(f.state.TimeMode, TimeModeValue::Unlimited);
    QCOMPARE(f.state.WordList[1], QStringLiteral("a,b"));
    QTRY_VERIFY(dialog.isNull());
}

// The rows hold object names. Each of these controls handles keys in its own way, and Escape has
// to get through all three.
void tst_Ttango::escapeCancels_data()
{
    QTest::addColumn<QString>("focused");
    QTest::newRow("from the list") << QStringLiteral("List1");
    QTest::newRow("from the combo") << QStringLiteral("Combo1");
    QTest::newRow("from OK") << QStringLiteral("command1");
}

void tst_Ttango::escapeCancels()
{
    QFETCH(QString, focused);

    Fixture f;
    QPointer<Ttango> dialog = TestSupport::openShown(new Ttango(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    list->setCurrentRow(2); // a list chosen before the user changed their mind
    dialog->findChild<QComboBox*>(QStringLiteral("Combo1"))->setCurrentIndex(2);
    // Comes after the choices above, so that Escape starts from the control this row names.
    dialog->findChild<QWidget*>(focused)->setFocus();
    typeToFocus(Qt::Key_Escape);

    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PracticeMenu});
    QVERIFY(f.boxes.shown.isEmpty());
    // The list and mode picked above must be dropped, not carried into the state.
    f.verifyStateUnchanged();
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(tst_Ttango)
#include "tst_Ttango.moc"
