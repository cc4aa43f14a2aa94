/*
 * Drives the Tpoji dialog through simulated keys and clicks and checks what it leaves behind: the
 * window asked of the navigator, the key range, course and time mode in the shared state, and any
 * message box. Each test builds its own fixture, opens a dialog on that fixture's services and
 * finds the controls by object name. Tests that confirm or cancel wait for the dialog to delete
 * itself, while some that leave it open delete it by hand.
 */
#include "position/Tpoji.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using TestSupport::typeToFocus;

namespace {

using Fixture = ServicesFixture;

} // namespace

class tst_Tpoji : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithNothingChosen();
    void keyboardAloneChoosesAndConfirms();
    void okWithoutGroupWarnsAndStays();
    void doubleClickConfirms();
    void letterInTheListMovesOnToTheModes();
    // Qt Test pairs this slot with escapeCancels by the _data suffix and runs that test once for
    // each row added here.
    void escapeCancels_data();
    void escapeCancels();
};

void tst_Tpoji::opensWithNothingChosen()
{
    Fixture f;
    f.state.TimeMode = TimeModeValue::Unlimited; // chosen by an earlier dialog: not shown again
    QPointer<Tpoji> dialog = TestSupport::openShown(new Tpoji(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    QVERIFY(list && combo);

    const QStringList groups{QStringLiteral("ホームポジション"), QStringLiteral("上一段"),
                             QStringLiteral("下一段"),           QStringLiteral("全段"),
                             QStringLiteral("最上段"),           QStringLiteral("ホーム＋上一段"),
                             QStringLiteral("ホーム＋下一段"),   QStringLiteral("ホーム＋上一段＋下一段")};
    QStringList shown;
    // Reading the rows by index checks their order as well as their text, which matters because
    // the tests below pick groups by row number.
    for (int row = 0; row < list->count(); ++row)
        shown.append(list->item(row)->text());
    QCOMPARE(shown, groups);
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(combo->currentText(), QStringLiteral("３０秒モード"));
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(1), QStringLiteral("１分モード"));
    QCOMPARE(combo->itemText(2), QStringLiteral("無制限"));
    QVERIFY(combo->isEditable());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ポジション練習"));
    QCOMPARE(QApplication::focusWidget(), list);

    const auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));
    QVERIFY(ok && !ok->isDefault());
    QStringList framed;
    // The comparison after this loop is ordered, so bevels() has to list the controls in this same
    // sequence.
    for (const FramedControl& bevel : dialog->bevels()) {
        QCOMPARE(bevel.depth, -3);
        framed.append(bevel.control->objectName());
    }
    QCOMPARE(framed, (QStringList{QStringLiteral("List1"), QStringLiteral("Combo1"),
                                  QStringLiteral("command1"), QStringLiteral("Command2")}));
    QCOMPARE(TestSupport::childrenOutside(*dialog, 3), QStringList());
    // The list shows whole rows, none cut in half at its foot.
    const int row = list->sizeHintForRow(0);
    // Guards the remainder below against a zero divisor; sizeHintForRow gives -1 when the row does
    // not exist.
    QVERIFY(row > 0);
    // With rows of 20 pixels, a viewport of 100 passes and one of 110 leaves 10 and fails.
    QCOMPARE(list->viewport()->height() % row, 0);
    delete dialog;
}

void tst_Tpoji::keyboardAloneChoosesAndConfirms()
{
    Fixture f;
    QPointer<Tpoji> dialog = TestSupport::openShown(new Tpoji(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));

    // The first arrow press chooses the first group; the arrows keep the focus in the list.
    for (int i = 0; i < 5; ++i)
        typeToFocus(Qt::Key_Down);
    QCOMPARE(QApplication::focusWidget(), list);
    // The first press lands on row 0, so five presses end on row 4, the fifth group.
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("最上段"));

    typeToFocus(Qt::Key_Return);
    // The combo is editable, so the focus may sit on its inner line edit instead of the combo
    // itself; either one counts.
    QVERIFY(combo->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == combo);
    // Tab goes back round to the list and on again, one control at a time.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), list);
    typeToFocus(Qt::Key_Tab);
    QVERIFY(combo->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == combo);
    // Two presses go from index 0, the thirty-second mode, to index 2, the unlimited one.
    typeToFocus(Qt::Key_Down);
    typeToFocus(Qt::Key_Down);
    QCOMPARE(combo->currentText(), QStringLiteral("無制限"));
    // The first Enter only moved the focus on from the list, so nothing may have been opened yet.
    QVERIFY(f.navigator.shownWindows.isEmpty());

    typeToFocus(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), ok);
    QCOMPARE(combo->count(), 3); // Enter added nothing to the modes
    QVERIFY(f.navigator.shownWindows.isEmpty());

    typeToFocus(Qt::Key_Return);
    // The third Enter, pressed on OK, is the one that confirms. Row 4 gives course 4 with keys 1
    // to 13.
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PositionRun});
    QCOMPARE(f.state.FirstKey, 1);
    QCOMPARE(f.state.LastKey, 13);
    QCOMPARE(f.state.CourseNo, 4);
    QCOMPARE(f.state.TimeMode, TimeModeValue::Unlimited);
    QVERIFY(f.boxes.shown.isEmpty());
    // Retries while events are processed, so the dialog may be deleted after the key press has
    // returned.
    QTRY_VERIFY(dialog.isNull());
}

void tst_Tpoji::okWithoutGroupWarnsAndStays()
{
    Fixture f;
    QPointer<Tpoji> dialog = TestSupport::openShown(new Tpoji(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("command1"));
    // Puts the focus away from the list first, so that finding it there afterwards shows the
    // warning path moved it back.
    ok->setFocus();
    QTest::mouseClick(ok, Qt::LeftButton);

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, QStringLiteral("練習したいポジションを\r\n選んでください"));
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("練習ポジション"));
    QCOMPARE(f.boxes.shown.first().icon, BoxIcon::Warning);
    QCOMPARE(QApplication::focusWidget(), list);
    QVERIFY(f.navigator.shownWindows.isEmpty());
    // Tests the QPointer before using it, since it turns null if the dialog has been deleted.
    QVERIFY(dialog && dialog->isVisible());
    delete dialog;
}

void tst_Tpoji::doubleClickConfirms()
{
    Fixture f;
    QPointer<Tpoji> dialog = TestSupport::openShown(new Tpoji(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    combo->setCurrentIndex(1);

    // The list shows fewer rows than it holds.
    list->scrollToItem(list->item(6));
    // Taken after the scroll because the rectangle is in viewport coordinates and moves with it;
    // the clicks go to the viewport for the same reason.
    const QPoint centre = list->visualItemRect(list->item(6)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);

    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PositionRun});
    // Row 6 gives course 6 with keys 26 to 47, and combo index 1 gives the one-minute mode.
    QCOMPARE(f.state.FirstKey, 26);
    QCOMPARE(f.state.LastKey, 47);
    QCOMPARE(f.state.CourseNo, 6);
    QCOMPARE(f.state.TimeMode, TimeModeValue::Minute);
    QTRY_VERIFY(dialog.isNull());
}

void tst_Tpoji::letterInTheListMovesOnToTheModes()
{
    Fixture f;
    QPointer<Tpoji> dialog = TestSupport::openShown(new Tpoji(f.services));
    auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("Combo1"));
    typeToFocus(Qt::Key_Down);
    // Any key that types a character leaves the list, not only Enter.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::NoModifier);
    QVERIFY(combo->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == combo);
    QVERIFY(f.navigator.shownWindows.isEmpty());
}

void tst_Tpoji::escapeCancels_data()
{
    // Holds the object name of the control that has the focus when Escape is pressed.
    QTest::addColumn<QString>("focused");
    QTest::newRow("from the list") << QStringLiteral("List1");
    QTest::newRow("from the combo") << QStringLiteral("Combo1");
    QTest::newRow("from OK") << QStringLiteral("command1");
}

void tst_Tpoji::escapeCancels()
{
    QFETCH(QString, focused);

    Fixture f;
    // These values differ from what the dialog would otherwise store: row 3 is chosen below, yet
    // course 1 must survive, and the mode is not the thirty seconds the combo opens with.
    f.state.FirstKey = 14;
    f.state.LastKey = 25;
    f.state.CourseNo = 1;
    f.state.TimeMode = TimeModeValue::Minute;
    QPointer<Tpoji> dialog = TestSupport::openShown(new Tpoji(f.services));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
    list->setCurrentRow(3); // a group chosen before the user changed their mind
    // Looked up as a plain QWidget because the rows name controls of different classes.
    dialog->findChild<QWidget*>(focused)->setFocus();
    typeToFocus(Qt::Key_Escape);

    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PracticeMenu});
    QCOMPARE(f.state.FirstKey, 14);
    QCOMPARE(f.state.LastKey, 25);
    QCOMPARE(f.state.CourseNo, 1);
    QCOMPARE(f.state.TimeMode, TimeModeValue::Minute);
    QVERIFY(f.boxes.shown.isEmpty());
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(tst_Tpoji)
#include "tst_Tpoji.moc"
