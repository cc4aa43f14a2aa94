/*
 * Opens the Tset dialog as a real window, drives it with keys and clicks, and checks its layout,
 * its drawn bevels and where Enter and Escape lead. The message boxes and the navigator are
 * doubles: the first record what the user is told, the second which window is asked for next and
 * whether the dialog was still open at that moment. A dialog is deleted when it closes, so tests
 * hold it in a QPointer, which turns null by itself. Typing relies on the keyboard focus, so a
 * dialog is shown and made active before any key is sent.
 */
#include "users/Tset.h"

#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using TestSupport::readFile;

namespace {

struct Fixture : ServicesFixture
{
    Fixture()
    {
        useFolder();
        settings.SeedSettingsFile();
        state.CurrentUser = QStringLiteral("before");
    }

    // Shown and given the keyboard, as the window flow does it.
    QPointer<Tset> open()
    {
        QPointer<Tset> dialog = new Tset(services);
        // Closing now also deletes the dialog, which is what the tests wait for with
        // dialog.isNull().
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Set up before the dialog is shown, so that the navigator is already watching when a key
        // closes the window.
        TestSupport::watchAtShow(navigator, dialog);
        TestSupport::showActive(*dialog);
        return dialog;
    }
};

// Looks a control up by object name and type. The result is null if either does not fit, so
// renaming a control in the dialog breaks these tests.
template <typename Control> Control* child(QWidget* window, const char* name)
{
    return window->findChild<Control*>(QLatin1String(name));
}

} // namespace

class tst_Tset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void opensAsDesigned();
    void controlsHaveTheirBevels();
    void enterInTextPressesOk_data();
    void enterInTextPressesOk();
    void enterAtTheQuestionChangesNothing();
    void escapeCancels_data();
    void escapeCancels();
};

// Qt Test calls this after each test function and each data row, also after one that stopped at a
// failed check. Dialogs that stay open by design, as after a warning, are removed here and cannot
// hold the focus in the next test.
void tst_Tset::cleanup()
{
    TestSupport::deleteAllWindows();
}

void tst_Tset::opensAsDesigned()
{
    Fixture f;
    QPointer<Tset> dialog = f.open();
    QCOMPARE(dialog->objectName(), QStringLiteral("Tset"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("ユーザー登録"));
    // With neither a system menu nor a close button, the window frame offers no way out besides
    // the dialog's own buttons.
    QVERIFY(!(dialog->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    const QRect screen = dialog->screen()->geometry();
    // One pixel of play, because QRect::center() rounds down when a side has an even length, so
    // two rectangles with the same middle can differ by one.
    QVERIFY(qAbs(dialog->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(dialog->frameGeometry().center().y() - screen.center().y()) <= 1);

    auto* label = child<QLabel>(dialog, "Label1");
    auto* text = child<QLineEdit>(dialog, "Text1");
    auto* ok = child<QPushButton>(dialog, "Command1");
    auto* cancel = child<QPushButton>(dialog, "Command2");
    // Stops here if a control is missing, before the null pointer would be used below.
    QVERIFY(label && text && ok && cancel);
    QCOMPARE(label->text(), QStringLiteral("登録するユーザー名を半角４文字以上で入力してください。"
                                           "すでに登録されている場合は初期化されます。"));
    QVERIFY(label->wordWrap());
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(cancel->text(), QStringLiteral("ｷｬﾝｾﾙ"));
    // The default button is the one Enter presses while the focus is in the text box;
    // enterInTextPressesOk depends on it.
    QVERIFY(ok->isDefault());
    // The gaps leave room for the bevels. The label ends at y = 96 (16 + 81 - 1) and the text box
    // starts at 112, so the label's bevel takes 97 to 99 and that of the text box 109 to 111,
    // without touching.
    QCOMPARE(label->geometry(), QRect(40, 16, 289, 81));
    QCOMPARE(text->geometry(), QRect(40, 112, 289, 27));
    QCOMPARE(ok->geometry(), QRect(168, 160, 81, 25));
    QCOMPARE(cancel->geometry(), QRect(272, 160, 73, 25));
    // Every control and its three-pixel bevel lie inside the client area.
    for (QWidget* control : {static_cast<QWidget*>(label), static_cast<QWidget*>(text),
                             static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)})
        QVERIFY2(dialog->rect().contains(control->geometry().adjusted(-3, -3, 3, 3)),
                 qPrintable(control->objectName()));

    QVERIFY(text->text().isEmpty());
    // The user can type at once, without clicking into the text box first.
    QCOMPARE(QApplication::focusWidget(), text);
}

void tst_Tset::controlsHaveTheirBevels()
{
    Fixture f;
    QPointer<Tset> dialog = f.open();
    // The dialog is grabbed as a whole because the bevels lie outside the controls, on the surface
    // of the window.
    const QImage image = dialog->grab().toImage();
    for (const char* name : {"Label1", "Text1", "Command1", "Command2"}) {
        // The geometry is relative to the dialog, as the pixels of the grabbed image are, so it
        // can be used for sampling directly.
        const QRect area = child<QWidget>(dialog, name)->geometry();
        // Sunken: dark above and to the left, white below and to the right, three rings deep.
        for (int k = 1; k <= 3; ++k) {
            // For Text1 at (40, 112), 27 pixels high, this reads x = 39, 38 and 37. The sample
            // below reads y = 139, 140 and 141, since bottom() is the last row inside the control,
            // 138.
            const QColor left = image.pixelColor(area.left() - k, area.center().y());
            const QColor below = image.pixelColor(area.center().x(), area.bottom() + k);
            QVERIFY2(left != QColor(0xC0, 0xC0, 0xC0) && left != Qt::white, name);
            QVERIFY2(below == Qt::white, name);
        }
        // The fourth pixel out is plain window grey again, so the bevel is exactly three deep.
        QCOMPARE(image.pixelColor(area.left() - 4, area.center().y()), QColor(0xC0, 0xC0, 0xC0));
    }
}

void tst_Tset::enterInTextPressesOk_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning"); // empty: registered
    QTest::newRow("empty") << QString() << QStringLiteral("入力してください");
    QTest::newRow("too short") << QStringLiteral("abc") << QStringLiteral("４文字以上にしてください");
    QTest::newRow("new name") << QStringLiteral("abcd") << QString();
}

void tst_Tset::enterInTextPressesOk()
{
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    Fixture f;
    QPointer<Tset> dialog = f.open();
    auto* text = child<QLineEdit>(dialog, "Text1");
    QTest::keyClicks(text, typed);
    // The key goes to the text box, not to the button, so the press of OK has to come from the
    // dialog's handling of its default button.
    QTest::keyClick(text, Qt::Key_Return);

    // One box in every row: a warning when the name is refused, the notice when it is registered.
    QCOMPARE(f.boxes.shown.size(), 1);
    if (!warning.isEmpty()) {
        QCOMPARE(f.boxes.shown.first().text, warning);
        // The pointer is tested first, since it would be null had the dialog closed and been
        // deleted.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(text->text(), typed);
        QCOMPARE(dialog->focusWidget(), text);
        // A click takes the focus to the button; the warning gives it back to the text box.
        QTest::mouseClick(child<QPushButton>(dialog, "Command1"), Qt::LeftButton);
        QCOMPARE(f.boxes.shown.size(), 2);
        QCOMPARE(dialog->focusWidget(), text);
        QVERIFY(f.navigator.shownWindows.isEmpty());
        // The rows with a warning end here, with the dialog still open. What follows applies to a
        // name that was registered.
        return;
    }
    QCOMPARE(f.boxes.shown.first().text, QStringLiteral("登録終了しました"));
    QCOMPARE(f.state.CurrentUser, typed);
    QCOMPARE(readFile(f.state.AppDir + QStringLiteral("kbr.dat")), QByteArray("abcd\r\n"));
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::PracticeMenu});
    // False means that the dialog was already closed when the practice menu was asked for, so the
    // two are never open together.
    QCOMPARE(f.navigator.watchedOpenAtShow, QList<bool>{false});
    // Deletion on close is put off until the event loop runs, so the check waits for it instead of
    // looking once.
    QTRY_VERIFY(dialog.isNull());
}

void tst_Tset::enterAtTheQuestionChangesNothing()
{
    Fixture f;
    f.open();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcd"));
    // Key_Enter is the key of the number pad and Key_Return the main one. The test uses one for
    // each dialog, as both have to press OK.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QTRY_VERIFY(f.navigator.shownWindows.size() == 1);
    // Taken after the first registration, which wrote the user's sections.
    const QByteArray settingsBefore = readFile(f.state.SettingsPath);

    // A second dialog on the same fixture, so the counts go on from the first one: the notice and
    // then the question make two boxes, and the navigator stays at its one window.
    QPointer<Tset> again = f.open();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ABCD"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.boxes.shown.size(), 2);
    QCOMPARE(f.boxes.shown.last().buttons, BoxButtons::YesNo);
    QVERIFY(again && again->isVisible());
    // The typed name is still there after No, ready to be changed.
    QCOMPARE(child<QLineEdit>(again, "Text1")->text(), QStringLiteral("ABCD"));
    QCOMPARE(readFile(f.state.SettingsPath), settingsBefore);
    QCOMPARE(f.navigator.shownWindows.size(), 1);
}

// Escape goes to the control that has the focus, so each of the three that can have it is tried;
// all have to pass the key on to the dialog.
void tst_Tset::escapeCancels_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("in the text box") << QStringLiteral("Text1");
    QTest::newRow("on OK") << QStringLiteral("Command1");
    QTest::newRow("on Cancel") << QStringLiteral("Command2");
}

void tst_Tset::escapeCancels()
{
    QFETCH(QString, focus);
    Fixture f;
    QPointer<Tset> dialog = f.open();
    // A name that would be accepted is typed first, so cancelling has something to throw away.
    QTest::keyClicks(child<QLineEdit>(dialog, "Text1"), QStringLiteral("abcd"));
    auto* control = dialog->findChild<QWidget*>(focus);
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Escape);

    // Cancelling leads back to the title, where a registration would have led to the practice
    // menu.
    QCOMPARE(f.navigator.shownWindows, QList<WindowId>{WindowId::Title});
    QCOMPARE(f.navigator.watchedOpenAtShow, QList<bool>{false});
    QVERIFY(f.boxes.shown.isEmpty());
    QCOMPARE(f.state.CurrentUser, QStringLiteral("before"));
    // The list comes into being with the first registration, so its absence shows that nothing was
    // registered.
    QVERIFY(!QFile::exists(f.state.AppDir + QStringLiteral("kbr.dat")));
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(tst_Tset)
#include "tst_Tset.moc"
