/*
 * Runs one check over a table of dialogs: a close request sent through the native window must lead
 * to the same window as cancelling. Each data row pairs a factory with the window expected next.
 * The test builds the dialog on a fresh fixture, shows it, closes it, then reads the fixture
 * navigator's record and waits for the dialog's deletion.
 */
#include "app/Tmenu1.h"
#include "position/Tpoji.h"
#include "scores/Tscore.h"
#include "scores/Tsmode.h"
#include "users/Tset.h"
#include "users/UserSel.h"
#include "word/Ttango.h"
#include "support/ServicesFixture.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QWindow>

#include <functional>

using WindowMaker = std::function<QWidget*(AppServices&)>;
// QTest stores column values by meta-type, so the std::function must be declared before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(WindowMaker)

// The dialogs have no close box; a close that the window system asks for must not lose the
// window without going on anywhere (the title window is hidden then, and the program would end).
class tst_DialogClose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowSystemCloseGoesTheCancelWay_data();
    void windowSystemCloseGoesTheCancelWay();
};

void tst_DialogClose::windowSystemCloseGoesTheCancelWay_data()
{
    QTest::addColumn<WindowMaker>("make");
    QTest::addColumn<WindowId>("cancelLeadsTo");
    QTest::newRow("practice menu") << WindowMaker([](AppServices& s) -> QWidget* { return new Tmenu1(s); })
                                   << WindowId::Title;
    QTest::newRow("registration") << WindowMaker([](AppServices& s) -> QWidget* { return new Tset(s); })
                                  << WindowId::Title;
    QTest::newRow("sign-in") << WindowMaker([](AppServices& s) -> QWidget* { return new UserSel(s); })
                             << WindowId::Title;
    QTest::newRow("position setup") << WindowMaker([](AppServices& s) -> QWidget* { return new Tpoji(s); })
                                    << WindowId::PracticeMenu;
    QTest::newRow("word setup") << WindowMaker([](AppServices& s) -> QWidget* { return new Ttango(s); })
                                << WindowId::PracticeMenu;
    QTest::newRow("score view selection")
        << WindowMaker([](AppServices& s) -> QWidget* { return new Tsmode(s); }) << WindowId::Title;
    QTest::newRow("score table on its own")
        << WindowMaker([](AppServices& s) -> QWidget* { return new Tscore(s); }) << WindowId::ScoreSelection;
}

void tst_DialogClose::windowSystemCloseGoesTheCancelWay()
{
    QFETCH(WindowMaker, make);
    QFETCH(WindowId, cancelLeadsTo);
    ServicesFixture f;
    f.useFolder();
    QPointer<QWidget> dialog = make(f.services);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    TestSupport::showActive(*dialog);

    // The handle exists only once the widget has a native window, so this must follow showing.
    QVERIFY(dialog->windowHandle());
    dialog->windowHandle()->close();
    // The whole list is compared: for "position setup", {PracticeMenu} passes but {Title,
    // PracticeMenu} does not.
    QTRY_COMPARE(f.navigator.shownWindows, QList<WindowId>{cancelLeadsTo});
    // WA_DeleteOnClose deletes through the event loop, so this polls until the QPointer clears
    // itself.
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(tst_DialogClose)
#include "tst_DialogClose.moc"
