/*
 * Drives the practice menu the way a user does, with Tab, Enter, access keys and the mouse, and
 * checks which window it asks for next. The fixture's navigator records each request, so a test
 * reads the outcome from that list. One fixture serves the whole run and its records are cleared
 * before every test and data row. Tests that press a button use a heap menu that deletes itself on
 * closing, while tests of the looks use one on the stack that is not shown.
 */
#include "app/Tmenu1.h"
#include "look/Bevel.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>

class tst_Tmenu1 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void looksLikeThePracticeMenu();
    void keysGoOn_data();
    void keysGoOn();
    void clicksGoOn_data();
    void clicksGoOn();
    void buttonsAreFramed();

private:
    Tmenu1* openMenu();

    // Shared by all tests and data rows, so whatever one leaves in the navigator's lists would be
    // seen by the next without init().
    ServicesFixture m_f;
};

void tst_Tmenu1::init()
{
    m_f.navigator.shownWindows.clear();
    m_f.navigator.watchedOpenAtShow.clear();
}

// The caller does not own the result: closing the menu deletes it. Callers therefore keep it in a
// QPointer, which also tells them when it is gone.
Tmenu1* tst_Tmenu1::openMenu()
{
    auto* menu = new Tmenu1(m_f.services);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    TestSupport::showActive(*menu);
    return menu;
}

void tst_Tmenu1::looksLikeThePracticeMenu()
{
    Tmenu1 menu(m_f.services);
    QCOMPARE(menu.windowTitle(), QStringLiteral("練習メニュー"));
    QVERIFY(!(menu.windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // Equal minimum and maximum sizes mean that the user cannot resize the menu.
    QCOMPARE(menu.minimumSize(), menu.maximumSize());
    const QStringList captions{QStringLiteral("ポジション練習(&F)"), QStringLiteral("単語練習(&J)"),
                               QStringLiteral("日本語入力練習(&N)"), QStringLiteral("課題(&A)"),
                               QStringLiteral("苦手克服練習(&K)"),   QStringLiteral("タイトルへ(&T)")};
    // Steps of 40 pixels, but 48 before the last button, which leads back to the title instead of
    // to an exercise.
    const int tops[] = {24, 64, 104, 144, 184, 232};
    for (int i = 0; i < 6; ++i) {
        auto* button = menu.findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i));
        QVERIFY(button);
        QCOMPARE(button->text(), captions[i]);
        QCOMPARE(button->geometry(), QRect(40, tops[i], 145, 25));
        QVERIFY(!button->isDefault());
    }
    // Every button with its three-pixel bevel lies inside the client area.
    QCOMPARE(TestSupport::childrenOutside(menu, 3), QStringList());
}

// The tabs column is both the number of Tab presses and the index of the button that must then
// have the focus. The Esc row starts from button 1, so reaching the title from there shows that
// the focus does not matter.
void tst_Tmenu1::keysGoOn_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("key");
    QTest::addColumn<WindowId>("next");
    QTest::newRow("Enter at once presses the first button")
        << 0 << int(Qt::Key_Return) << WindowId::PositionSetup;
    QTest::newRow("Tab then Enter presses the second") << 1 << int(Qt::Key_Return) << WindowId::WordSetup;
    QTest::newRow("two Tabs then Enter presses the third")
        << 2 << int(Qt::Key_Enter) << WindowId::JapaneseSetup;
    QTest::newRow("three Tabs then Enter presses the assignments")
        << 3 << int(Qt::Key_Enter) << WindowId::Assignments;
    QTest::newRow("four Tabs then Enter presses the weak-key drill")
        << 4 << int(Qt::Key_Enter) << WindowId::CoachSetup;
    QTest::newRow("five Tabs then Enter presses the last") << 5 << int(Qt::Key_Enter) << WindowId::Title;
    QTest::newRow("space presses the focused button") << 1 << int(Qt::Key_Space) << WindowId::WordSetup;
    QTest::newRow("Esc presses the last wherever the focus is")
        << 1 << int(Qt::Key_Escape) << WindowId::Title;
    QTest::newRow("access key of the word drill") << 0 << int(Qt::Key_J) << WindowId::WordSetup;
    QTest::newRow("access key of the Japanese drill") << 0 << int(Qt::Key_N) << WindowId::JapaneseSetup;
    QTest::newRow("access key of the assignments") << 0 << int(Qt::Key_A) << WindowId::Assignments;
    QTest::newRow("access key of the weak-key drill") << 0 << int(Qt::Key_K) << WindowId::CoachSetup;
}

void tst_Tmenu1::keysGoOn()
{
    QFETCH(int, tabs);
    QFETCH(int, key);
    QFETCH(WindowId, next);
    QPointer<Tmenu1> menu = openMenu();
    QCOMPARE(QApplication::focusWidget(), menu->findChild<QPushButton*>(QStringLiteral("Command1(0)")));
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Focus starts on button 0 and each Tab moves it one further: with tabs at 3 it must be on
    // Command1(3) before the key is sent.
    QCOMPARE(QApplication::focusWidget(),
             menu->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(tabs)));

    // Letters work as access keys only together with Alt; Enter, space and Esc are sent plain. A
    // new row with another letter must be added to this condition too.
    const Qt::KeyboardModifiers modifiers =
        key == Qt::Key_J || key == Qt::Key_N || key == Qt::Key_A || key == Qt::Key_K ? Qt::AltModifier
                                                                                     : Qt::NoModifier;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);

    // An access key presses its button a moment later, as a click that shows.
    QTRY_COMPARE(m_f.navigator.shownWindows, QList<WindowId>{next});
    // The menu closes at once but is deleted from the event loop, hence the wait.
    QTRY_VERIFY(menu.isNull());
}

// The index is the number in the button's object name, so 3 clicks Command1(3).
void tst_Tmenu1::clicksGoOn_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<WindowId>("next");
    QTest::newRow("ポジション練習") << 0 << WindowId::PositionSetup;
    QTest::newRow("単語練習") << 1 << WindowId::WordSetup;
    QTest::newRow("日本語入力練習") << 2 << WindowId::JapaneseSetup;
    QTest::newRow("課題") << 3 << WindowId::Assignments;
    QTest::newRow("苦手克服練習") << 4 << WindowId::CoachSetup;
    QTest::newRow("タイトルへ") << 5 << WindowId::Title;
}

void tst_Tmenu1::clicksGoOn()
{
    QFETCH(int, index);
    QFETCH(WindowId, next);
    QPointer<Tmenu1> menu = openMenu();
    // The menu must already be closed when the next window is asked for.
    TestSupport::watchAtShow(m_f.navigator, menu);

    QTest::mouseClick(menu->findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(index)),
                      Qt::LeftButton);

    // Compared without waiting, unlike in keysGoOn(): a simulated click delivers press and release
    // before it returns.
    QCOMPARE(m_f.navigator.shownWindows, QList<WindowId>{next});
    QCOMPARE(m_f.navigator.watchedOpenAtShow, QList<bool>{false});
    QTRY_VERIFY(menu.isNull());
}

// The menu is grabbed without being shown, as grab() renders a widget by itself. The bevel lies
// outside the buttons' own rectangles, so its pixels belong to the menu.
void tst_Tmenu1::buttonsAreFramed()
{
    Tmenu1 menu(m_f.services);
    const QImage shot = menu.grab().toImage();
    const QRgb dark = bevelDark(menu).rgb();
    const QRgb light = kBevelLight.rgb();
    for (int i = 0; i < 4; ++i) {
        const QRect button = menu.findChild<QPushButton*>(QStringLiteral("Command1(%1)").arg(i))->geometry();
        for (int k = 1; k <= 3; ++k) {
            // For button 0 at (40, 24), 145 by 25, the dark lines are at y 23 to 21 and x 39 to
            // 37. QRect's bottom() and right() are the last pixels inside, 48 and 184, so the
            // light lines are at y 49 to 51 and x 185 to 187. Sampling 10 pixels along an edge
            // keeps clear of the corners, where dark and light meet.
            QCOMPARE(shot.pixel(button.left() + 10, button.top() - k), dark);
            QCOMPARE(shot.pixel(button.left() - k, button.top() + 10), dark);
            QCOMPARE(shot.pixel(button.left() + 10, button.bottom() + k), light);
            QCOMPARE(shot.pixel(button.right() + k, button.top() + 10), light);
        }
        // The fourth pixel out is plain background again, so the bevel above the button is exactly
        // three pixels thick.
        QCOMPARE(shot.pixel(button.left() + 10, button.top() - 4), qRgb(0xC0, 0xC0, 0xC0));
    }
}

QTEST_MAIN(tst_Tmenu1)
#include "tst_Tmenu1.moc"
