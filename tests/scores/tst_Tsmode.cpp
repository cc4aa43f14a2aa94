/*
 * Drives the dialog that offers four score tables, mostly through key and mouse events as a user
 * would send them. A chosen row becomes state.ScoreView, numbered from 1, and the dialog opens a
 * Tscore that it owns and exposes through scoreWindow(). The tests follow that pair through
 * opening, reopening and closing, and read the table's labels to see which view and which file
 * contents it was built from. Focus and activation matter throughout, because typed keys go to the
 * focused widget.
 */
#include "scores/Tsmode.h"

#include "look/Bevel.h"
#include "scores/Tscore.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using TestSupport::typeToFocus;

namespace {

// The total of 100 hits is the starting value; tests that need to know when the file was read
// write another one later.
struct Fixture : ServicesFixture
{
    Fixture()
    {
        clock.moment = QDateTime(QDate(1996, 5, 1), QTime(12, 0));
        settings.setPath(dir.filePath(QStringLiteral("kibarin.ini")));
        state.CurrentUser = QStringLiteral("abcd");
        // Zero is no valid choice, so a test can tell whether the dialog has stored a view.
        state.ScoreView = 0;
        writeTotalHits(100);
    }

    // Called again while a test runs, to tell a table that has read the file anew from one that
    // still shows its old contents.
    void writeTotalHits(int hits)
    {
        TestSupport::writeFile(settings.path(), TestSupport::cp932(QStringLiteral("[abcd]\r\nTOTAL_HIT=%1\r\n"
                                                                                  "TOTAL_USE=3\r\n")
                                                                       .arg(hits)));
    }
};

QListWidget* list1(QWidget* dialog)
{
    return dialog->findChild<QListWidget*>(QStringLiteral("List1"));
}

QPushButton* button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QLatin1String(name));
}

// Plays a double click on an existing row. An item view takes its mouse events on the viewport,
// and visualItemRect() uses the same coordinates. The plain click comes first, as it does with a
// real mouse, and selects the row.
void doubleClick(QListWidget* list, int row)
{
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Gives an empty text when the label is missing, so a comparison with a real caption fails instead
// of crashing.
QString tableCaption(const Tscore* score)
{
    const auto* label = score->findChild<QLabel*>(QStringLiteral("Label7"));
    return label ? label->text() : QString();
}

QString totalHitsShown(const Tscore* score)
{
    const auto* label = score->findChild<QLabel*>(QStringLiteral("Label4"));
    return label ? label->text() : QString();
}

} // namespace

class tst_Tsmode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithNothingChosen();
    void okWithNothingChosen();
    void doubleClickOpensTheTable();
    void enterInTheListOnlyMovesToOk();
    void escapeGoesBackToTheTitle();
    void closingTheTableComesBackHere();
    void secondOkRaisesTheOpenTable();
    void cancelWhileTheTableIsOpen();
    void bevels();
};

void tst_Tsmode::opensWithNothingChosen()
{
    Fixture f;
    // The dialog lives on the heap because it deletes itself when it is closed; a test that leaves
    // it open deletes it by hand.
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    QCOMPARE(dialog->objectName(), QStringLiteral("Tsmode"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("成績表示"));
    QVERIFY(!(dialog->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                       Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());

    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("表示したい項目を選んでください"));
    QCOMPARE(label->geometry(), QRect(24, 16, 193, 41));
    QCOMPARE(label->frameShape(), QFrame::Box);
    // A QLabel paints its Window colour only with this set; without it the palette check below
    // would say nothing about what is seen.
    QVERIFY(label->autoFillBackground());
    QCOMPARE(label->palette().color(QPalette::Window), dialog->palette().color(QPalette::Base));

    QListWidget* list = list1(dialog);
    QVERIFY(list);
    QCOMPARE(list->geometry(), QRect(24, 80, 193, 62));
    QStringList entries;
    for (int row = 0; row < list->count(); ++row)
        entries.append(list->item(row)->text());
    QCOMPARE(entries,
             (QStringList{QStringLiteral("ポジション練習３０秒"), QStringLiteral("ポジション練習１分"),
                          QStringLiteral("単語練習３０秒"), QStringLiteral("単語練習１分")}));
    // The list has the focus but no selected row, so OK has nothing to act on until the user
    // chooses.
    QVERIFY(list->selectedItems().isEmpty());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(QApplication::focusWidget(), list);

    QPushButton* ok = button(dialog, "Command1");
    QPushButton* cancel = button(dialog, "Command2");
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->geometry(), QRect(32, 176, 65, 25));
    // A default OK could be pressed by Enter from within the list, while Enter there is meant only
    // to move the focus.
    QVERIFY(!ok->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    QCOMPARE(cancel->geometry(), QRect(144, 176, 65, 25));

    // Every control with its bevel of three rings lies inside the client area.
    QCOMPARE(TestSupport::childrenOutside(*dialog, 3), QStringList());

    // The first arrow press chooses the first entry.
    typeToFocus(Qt::Key_Down);
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("ポジション練習３０秒"));
    // Deleted before the fixture goes out of scope, since the dialog was built on its services.
    delete dialog;
}

void tst_Tsmode::okWithNothingChosen()
{
    Fixture f;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);

    // The message box is recorded, not shown, so the click returns and the request can be
    // inspected.
    QCOMPARE(f.boxes.shown.size(), 1);
    const MessageBoxRequest& box = f.boxes.shown.first();
    QCOMPARE(box.text, QStringLiteral("項目を選んでください"));
    QCOMPARE(box.title, QStringLiteral("成績表示"));
    QCOMPARE(box.icon, BoxIcon::Information);
    QCOMPARE(box.buttons, BoxButtons::Ok);
    // After the message the focus is back in the list, not on the OK button that was clicked, so
    // the user can choose at once.
    QCOMPARE(QApplication::focusWidget(), list1(dialog));
    QVERIFY(!dialog->scoreWindow());
    QVERIFY(!dialog->findChild<Tscore*>());
    QCOMPARE(f.state.ScoreView, int16_t{0});
    QVERIFY(f.navigator.shownWindows.isEmpty());
    delete dialog;
}

void tst_Tsmode::doubleClickOpensTheTable()
{
    Fixture f;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    // Row 3 is the last of the four entries; stored as row + 1 it gives the view 4 checked below.
    doubleClick(list1(dialog), 3);

    QCOMPARE(f.state.ScoreView, int16_t{4});
    // Kept in a QPointer so that the last check can see whether the table went away with the
    // dialog.
    QPointer<Tscore> score = dialog->scoreWindow();
    QVERIFY(score);
    QVERIFY(score->isVisible());
    QTRY_VERIFY(score->isActiveWindow());
    QCOMPARE(tableCaption(score), QStringLiteral("単語練習１分"));
    // The dialog stays open beneath, with its selection.
    QVERIFY(dialog->isVisible());
    QCOMPARE(list1(dialog)->selectedItems().value(0)->text(), QStringLiteral("単語練習１分"));
    QVERIFY(f.boxes.shown.isEmpty());
    QVERIFY(f.navigator.shownWindows.isEmpty());
    delete dialog;
    // No waiting here: the dialog owns the table, so deleting the one destroys the other before
    // delete returns.
    QVERIFY(score.isNull());
}

void tst_Tsmode::enterInTheListOnlyMovesToOk()
{
    Fixture f;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    QListWidget* list = list1(dialog);
    // The first Down selects row 0 and the second row 1, which becomes view 2 once OK is pressed.
    typeToFocus(Qt::Key_Down);
    typeToFocus(Qt::Key_Down);
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("ポジション練習１分"));

    // This Enter only passes the focus to OK: no table exists yet and the view is still 0.
    typeToFocus(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button(dialog, "Command1"));
    QVERIFY(!dialog->scoreWindow());
    QCOMPARE(f.state.ScoreView, int16_t{0});

    // Enter on the focused OK opens the chosen table.
    typeToFocus(Qt::Key_Return);
    QCOMPARE(f.state.ScoreView, int16_t{2});
    QVERIFY(dialog->scoreWindow());
    QCOMPARE(tableCaption(dialog->scoreWindow()), QStringLiteral("ポジション練習１分"));
    delete dialog;
}

void tst_Tsmode::escapeGoesBackToTheTitle()
{
    Fixture f;
    // A value other than the starting 0, so the last check can show that leaving with Esc does not
    // touch it.
    f.state.ScoreView = 3;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    typeToFocus(Qt::Key_Escape);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
    QCOMPARE(f.state.ScoreView, int16_t{3});
}

void tst_Tsmode::closingTheTableComesBackHere()
{
    Fixture f;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    QListWidget* list = list1(dialog);
    // Opened from the OK button, which holds the focus when the table opens.
    for (int i = 0; i < 3; ++i)
        typeToFocus(Qt::Key_Down);
    // The first Enter moves from the list to OK, the second presses OK.
    typeToFocus(Qt::Key_Return);
    typeToFocus(Qt::Key_Return);
    QPointer<Tscore> score = dialog->scoreWindow();
    QVERIFY(score);
    // The table must be active before Esc is typed, or the key would reach the dialog and close
    // that instead.
    QTRY_VERIFY(score->isActiveWindow());

    typeToFocus(Qt::Key_Escape); // 終了
    QTRY_VERIFY(score.isNull());
    QVERIFY(!dialog->scoreWindow());
    QTRY_VERIFY(dialog->isActiveWindow());
    // OK had the focus when the table opened, yet it is the list that gets it on return, with row
    // 2 still selected.
    QTRY_COMPARE(QApplication::focusWidget(), list);
    QCOMPARE(list->selectedItems().value(0)->text(), QStringLiteral("単語練習３０秒"));
    // The dialog was open all along, so the table must not ask the navigator for another one.
    QVERIFY(f.navigator.shownWindows.isEmpty());

    // The next OK opens a fresh window that reads the file again.
    f.writeTotalHits(250);
    QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);
    QVERIFY(dialog->scoreWindow());
    QCOMPARE(totalHitsShown(dialog->scoreWindow()), QStringLiteral("250 "));
    delete dialog;
}

void tst_Tsmode::secondOkRaisesTheOpenTable()
{
    Fixture f;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    doubleClick(list1(dialog), 0);
    QPointer<Tscore> first = dialog->scoreWindow();
    QVERIFY(first);
    QCOMPARE(totalHitsShown(first), QStringLiteral("100 "));

    // The user comes back to the dialog while the table is open and asks for another one.
    f.writeTotalHits(999);
    dialog->activateWindow();
    QTRY_VERIFY(dialog->isActiveWindow());
    // Wait until the list has the focus; a Down typed earlier could go to the table window.
    QTRY_COMPARE(QApplication::focusWidget(), list1(dialog));
    // Moves the selection from row 0 to row 1, so that this OK asks for a different table than the
    // open one.
    typeToFocus(Qt::Key_Down);
    QTest::mouseClick(button(dialog, "Command1"), Qt::LeftButton);

    // The open table is brought forward unchanged: same object, no second Tscore among the
    // children, still the caption of row 0 and the total of 100.
    QCOMPARE(dialog->scoreWindow(), first.data());
    QCOMPARE(dialog->findChildren<Tscore*>().size(), 1);
    QTRY_VERIFY(first->isActiveWindow());
    QCOMPARE(tableCaption(first), QStringLiteral("ポジション練習３０秒"));
    QCOMPARE(totalHitsShown(first), QStringLiteral("100 "));
    delete dialog;
}

void tst_Tsmode::cancelWhileTheTableIsOpen()
{
    Fixture f;
    QPointer<Tsmode> dialog = TestSupport::openShown(new Tsmode(f.services));
    doubleClick(list1(dialog), 1);
    QPointer<Tscore> score = dialog->scoreWindow();
    QVERIFY(score);

    dialog->activateWindow();
    QTRY_VERIFY(dialog->isActiveWindow());
    QTest::mouseClick(button(dialog, "Command2"), Qt::LeftButton);
    QTRY_VERIFY(dialog.isNull());
    // The table goes with its owner, so no further waiting is needed once the dialog is gone.
    QVERIFY(score.isNull());
    // Exactly one request is expected: the table destroyed along the way must not ask for the
    // selection dialog, as it does when closed without one.
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
}

// Sunken frames of three rings around the list, both buttons and the label.
void tst_Tsmode::bevels()
{
    Fixture f;
    Tsmode dialog(f.services);
    const QImage shot = dialog.grab().toImage();
    const QRgb grey = qRgb(0xC0, 0xC0, 0xC0);
    const QRgb light = qRgb(0xFF, 0xFF, 0xFF);
    const QRgb dark = bevelDark(dialog).rgb();
    // Without three distinct tones the checks below could pass on a frame that is missing or drawn
    // the wrong way round.
    QVERIFY(dark != grey && dark != light);
    for (const char* name : {"List1", "Command1", "Command2", "Label1"}) {
        const auto* control = dialog.findChild<QWidget*>(QLatin1String(name));
        QVERIFY(control);
        const QRect area = control->geometry();
        const int middleX = area.center().x();
        const int middleY = area.center().y();
        // OK covers x 32 to 96 and y 176 to 200: dark rings lie at y 175 to 173 and x 31 to 29,
        // light ones at y 201 to 203 and x 97 to 99.
        for (int ring = 1; ring <= 3; ++ring) {
            QCOMPARE(shot.pixel(middleX, area.top() - ring), dark);
            QCOMPARE(shot.pixel(area.left() - ring, middleY), dark);
            QCOMPARE(shot.pixel(middleX, area.bottom() + ring), light);
            QCOMPARE(shot.pixel(area.right() + ring, middleY), light);
        }
        // The fourth pixel out is background, so the frame is no wider than three rings; for OK
        // that is y = 172.
        QCOMPARE(shot.pixel(middleX, area.top() - 4), grey);
    }
}

QTEST_MAIN(tst_Tsmode)
#include "tst_Tsmode.moc"
