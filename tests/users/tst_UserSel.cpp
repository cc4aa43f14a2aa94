/*
 * Drives the user selection dialog with real key and mouse events and checks what it leaves
 * behind. A Fixture prepares the application state and, through writeUsers, the name list and the
 * settings; open then shows the dialog and remembers its list widget. The tests act on that list
 * and read the recorded message boxes, the windows asked for through the navigator and the
 * signed-in user in the state. Files and state are set up before open, so the dialog meets them
 * from the start.
 */
#include "users/UserSel.h"

#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using TestSupport::cp932;
using TestSupport::writeFile;

namespace {

// Starting point of the tests: the practice route is chosen and no sign-in has happened. The list
// pointer is null until open has run.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        useFolder();
        settings.SeedSettingsFile();
        // 1 leads to the practice menu after sign-in and 2 to the score selection; tests of the
        // second route overwrite this before open.
        state.AfterSignIn = 1;
        // A marker that is no listed name, so a test can tell that a refused or cancelled sign-in
        // left the user untouched.
        state.CurrentUser = QStringLiteral("before");
    }
    // abcd and やまだ花子 are registered; ghost is listed but has no section; one line is empty.
    void writeUsers()
    {
        // The line order fixes the row numbers the tests use: 0 abcd, 1 ghost, 2 the empty line, 3
        // the full-width name. The last line break adds no fifth row.
        writeFile(state.AppDir + QStringLiteral("kbr.dat"),
                  cp932(QStringLiteral("abcd\r\nghost\r\n\r\nやまだ花子\r\n")));
        // The totals differ between the two users and from the 7 and 8 preset in
        // doubleClickSignsIn, so a wrong or skipped load shows up in the numbers.
        settings.WriteSettings(
            {{QStringLiteral("abcd"), QStringLiteral("TOTAL_HIT"), QStringLiteral("1234")},
             {QStringLiteral("abcd"), QStringLiteral("TOTAL_USE"), QStringLiteral("10")},
             {QStringLiteral("やまだ花子"), QStringLiteral("TOTAL_HIT"), QStringLiteral("3")},
             {QStringLiteral("やまだ花子"), QStringLiteral("TOTAL_USE"), QStringLiteral("1")}});
    }

    // Shown and given the keyboard, as the window flow does it.
    QPointer<UserSel> open()
    {
        // The dialog deletes itself on closing, so callers get a QPointer, which turns null then
        // instead of dangling.
        QPointer<UserSel> dialog = new UserSel(services);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Must come before the dialog closes: the navigator notes whether the watched dialog is
        // still open whenever it shows another window, and the tests read that from
        // watchedOpenAtShow.
        TestSupport::watchAtShow(navigator, dialog);
        TestSupport::showActive(*dialog);
        // Plain pointer into the dialog, valid only as long as the dialog lives. After a sign-in
        // or a cancel it must not be used any more.
        list = dialog->findChild<QListWidget*>(QStringLiteral("List1"));
        return dialog;
    }

    // Positions are in viewport coordinates, as visualItemRect and itemAt use them, so the events
    // go to the viewport and not to the list's frame.
    void doubleClick(const QPoint& at) { QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at); }
    QPoint rowCentre(int row) const { return list->visualItemRect(list->item(row)).center(); }
    // Five pixels above the lower edge, which is free only while the names do not fill the list.
    // doubleClickBelowTheNames checks that before relying on it.
    QPoint belowTheNames() const { return QPoint(10, list->viewport()->height() - 5); }

    QListWidget* list = nullptr;
};

QStringList entries(const QListWidget& list)
{
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        texts.append(list.item(row)->text());
    return texts;
}

} // namespace

// Qt Test runs a test once for each row its _data slot supplies; the two are tied together by name
// alone, so they have to be renamed together.
class tst_UserSel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void opensAsDesigned();
    void missingListGivesEmptyList();
    void enterWithNothingSelectedWarns_data();
    void enterWithNothingSelectedWarns();
    void doubleClickSignsIn_data();
    void doubleClickSignsIn();
    void doubleClickBelowTheNames_data();
    void doubleClickBelowTheNames();
    void unregisteredNameStaysSelected();
    void keyboardAloneSignsIn();
    void escapeCancels();
};

// Qt Test calls this after every test function and data row, failed ones included, so a window
// left open cannot keep the keyboard focus from the next.
void tst_UserSel::cleanup()
{
    TestSupport::deleteAllWindows();
}

void tst_UserSel::opensAsDesigned()
{
    Fixture f;
    f.writeUsers();
    QPointer<UserSel> dialog = f.open();
    QCOMPARE(dialog->objectName(), QStringLiteral("UserSel"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ユーザー選択"));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    const QRect screen = dialog->screen()->geometry();
    // One pixel of tolerance, since the centre of an even width or height is rounded to a whole
    // pixel.
    QVERIFY(qAbs(dialog->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dialog->frameGeometry().center().y() - screen.center().y()) <= 1);

    auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("Command1"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("Command2"));
    QVERIFY(f.list && ok && cancel);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    QVERIFY(ok->isDefault());
    QCOMPARE(f.list->geometry(), QRect(24, 24, 265, 107));
    QCOMPARE(ok->geometry(), QRect(136, 168, 73, 25));
    QCOMPARE(cancel->geometry(), QRect(232, 168, 65, 25));
    // Each control needs three free pixels around it for the frame checked below. OK, for example,
    // covers x 136 to 208 and grows to 133 to 211, which must still lie inside the dialog.
    for (QWidget* control :
         {static_cast<QWidget*>(f.list), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
        QVERIFY2(dialog->rect().contains(control->geometry().adjusted(-3, -3, 3, 3)),
                 qPrintable(control->objectName()));

    QCOMPARE(entries(*f.list), (QStringList{QStringLiteral("abcd"), QStringLiteral("ghost"), QString(),
                                            QStringLiteral("やまだ花子")}));
    QVERIFY(f.list->selectedItems().isEmpty());
    QCOMPARE(QApplication::focusWidget(), f.list);
    QVERIFY(f.boxes.shown.isEmpty());

    // Samples the third pixel outside each control: white below it, and on the left something
    // other than the plain grey. For the list, whose bottom is 130 and left is 24, that is y 133
    // and x 21.
    const QImage image = dialog->grab().toImage();
    for (QWidget* control :
         {static_cast<QWidget*>(f.list), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)}) {
        const QRect area = control->geometry();
        QCOMPARE(image.pixelColor(area.center().x(), area.bottom() + 3), QColor(Qt::white));
        QVERIFY(image.pixelColor(area.left() - 3, area.center().y()) != QColor(0xC0, 0xC0, 0xC0));
    }
}

// writeUsers is left out here, so there are no names to read; the dialog has to open all the same,
// without a message box.
void tst_UserSel::missingListGivesEmptyList()
{
    Fixture f;
    f.open();
    QCOMPARE(f.list->count(), 0);
    QVERIFY(f.boxes.shown.isEmpty());
}

void tst_UserSel::enterWithNothingSelectedWarns_data()
{
    QTest::addColumn<int>("afterSignIn");
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::addColumn<QString>("warning");
    QTest::newRow("practice") << 1 << -1 << QStringLiteral("選んでください");
    QTest::newRow("score views") << 2 << -1 << QStringLiteral("選択してください");
    // Row 2 is the empty line. It can be selected, yet it has to be treated like no selection at
    // all.
    QTest::newRow("entry of an empty line") << 1 << 2 << QStringLiteral("選んでください");
}

void tst_UserSel::enterWithNothingSelectedWarns()
{
    QFETCH(int, afterSignIn);
    QFETCH(int, row);
    QFETCH(QString, warning);
    Fixture f;
    f.writeUsers();
    f.state.AfterSignIn = static_cast<int16_t>(afterSignIn);
    QPointer<UserSel> dialog = f.open();
    if (row >= 0)
        f.list->setCurrentRow(row);
    QTest::keyClick(f.list, Qt::Key_Return);

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, warning);
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("ユーザー"));
    QVERIFY(dialog && dialog->isVisible());
    // Asks the dialog for its own focus child, which does not depend on the dialog being the
    // active window.
    QCOMPARE(dialog->focusWidget(), f.list);
    QVERIFY(f.navigator.shownWindows.isEmpty());
    QCOMPARE(f.state.CurrentUser, QStringLiteral("before"));

    // From the OK button too, and the focus goes back to the list.
    QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(dialog->focusWidget(), f.list);
}

void tst_UserSel::doubleClickSignsIn_data()
{
    QTest::addColumn<int>("afterSignIn");
    QTest::addColumn<int>("row");
    QTest::addColumn<WindowId>("next");
    QTest::addColumn<int>("totalHits");
    QTest::addColumn<int>("totalUses");
    QTest::newRow("practice") << 1 << 0 << WindowId::PracticeMenu << 1234 << 10;
    QTest::newRow("practice, full-width name") << 1 << 3 << WindowId::PracticeMenu << 3 << 1;
    // Going to the score views leaves the totals at the preset 7 and 8, although abcd has 1234 and
    // 10 in the settings.
    QTest::newRow("score views") << 2 << 0 << WindowId::ScoreSelection << 7 << 8;
}

void tst_UserSel::doubleClickSignsIn()
{
    QFETCH(int, afterSignIn);
    QFETCH(int, row);
    QFETCH(WindowId, next);
    QFETCH(int, totalHits);
    QFETCH(int, totalUses);
    Fixture f;
    f.writeUsers();
    f.state.AfterSignIn = static_cast<int16_t>(afterSignIn);
    f.state.TotalHits = 7;
    f.state.TotalUses = 8;
    QPointer<UserSel> dialog = f.open();
    // Read before the double click, because the list goes away together with the dialog.
    const QString name = f.list->item(row)->text();

    f.doubleClick(f.rowCentre(row));

    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.state.CurrentUser, name);
    QCOMPARE(f.state.TotalHits, totalHits);
    QCOMPARE(f.state.TotalUses, totalUses);
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{next});
    // The dialog must already be closed when the next window appears. Its deletion follows later
    // from the event loop, hence the QTRY below.
    QCOMPARE(f.navigator.watchedOpenAtShow, QList<bool>{false});
    QTRY_VERIFY(dialog.isNull());
}

void tst_UserSel::doubleClickBelowTheNames_data()
{
    QTest::addColumn<int>("selectedBefore"); // -1: none
    QTest::newRow("acts on the selected name") << 0;
    QTest::newRow("finds none") << -1;
}

void tst_UserSel::doubleClickBelowTheNames()
{
    QFETCH(int, selectedBefore);
    Fixture f;
    f.writeUsers();
    QPointer<UserSel> dialog = f.open();
    // A single click only selects; it must not sign in by itself.
    if (selectedBefore >= 0)
        QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(selectedBefore));
    QVERIFY(!f.list->itemAt(f.belowTheNames()));

    f.doubleClick(f.belowTheNames());

    // With nothing selected the double click ends in the warning. With row 0 selected it signs in
    // abcd, although the pointer is over no name.
    if (selectedBefore < 0) {
        QCOMPARE(f.boxes.shown.size(), 1);
        QCOMPARE(f.boxes.shown.first().text, QStringLiteral("選んでください"));
        QVERIFY(f.navigator.shownWindows.isEmpty());
        return;
    }
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.state.CurrentUser, QStringLiteral("abcd"));
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PracticeMenu});
}

void tst_UserSel::unregisteredNameStaysSelected()
{
    Fixture f;
    f.writeUsers();
    QPointer<UserSel> dialog = f.open();
    // Row 1 is ghost. The refusal keeps both the dialog and the selection, so another name can be
    // chosen straight away.
    f.doubleClick(f.rowCentre(1));

    QCOMPARE(f.boxes.shown.size(), 1);
    QCOMPARE(f.boxes.shown.first().text, QStringLiteral("登録されていません"));
    QCOMPARE(f.boxes.shown.first().title, QStringLiteral("ユーザー入力"));
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(f.list->selectedItems().size(), 1);
    QCOMPARE(f.list->selectedItems().first()->text(), QStringLiteral("ghost"));
    QVERIFY(f.navigator.shownWindows.isEmpty());
}

// Down from no current entry reaches the first name, not the second.
void tst_UserSel::keyboardAloneSignsIn()
{
    Fixture f;
    f.writeUsers();
    f.open();
    QTest::keyClick(f.list, Qt::Key_Down);
    // Key_Enter is the keypad key, a different code from the Key_Return used above, and has to
    // work as well.
    QTest::keyClick(f.list, Qt::Key_Enter);
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.state.CurrentUser, QStringLiteral("abcd"));
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PracticeMenu});
}

void tst_UserSel::escapeCancels()
{
    Fixture f;
    f.writeUsers();
    f.state.TotalHits = 7;
    QPointer<UserSel> dialog = f.open();
    // Selects abcd first, so an Escape that signed in by mistake would change the user and replace
    // the total of 7 by 1234.
    QTest::mouseClick(f.list->viewport(), Qt::LeftButton, {}, f.rowCentre(0));
    QTest::keyClick(f.list, Qt::Key_Escape);

    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
    QCOMPARE(f.navigator.watchedOpenAtShow, QList<bool>{false});
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.state.CurrentUser, QStringLiteral("before"));
    QCOMPARE(f.state.TotalHits, 7);
    QTRY_VERIFY(dialog.isNull());
}

// The Q_OBJECT class is defined in this source file, so the moc output has to be included after
// it; without it the program does not link.
QTEST_MAIN(tst_UserSel)
#include "tst_UserSel.moc"
