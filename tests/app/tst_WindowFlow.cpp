/*
 * Checks how the flow turns a WindowId into a window on screen: it runs the registered factory
 * when no such window is open, keeps to the open one otherwise, and shows the title window it was
 * handed without making it. The tests count top-level widgets of the whole process, so each one
 * relies on the earlier ones having left none behind.
 */
#include "app/WindowFlow.h"

#include <algorithm>

#include <QApplication>
#include <QPointer>
#include <QTest>

class tst_WindowFlow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachShowMakesAFreshWindow();
    void openWindowIsBroughtToTheFront();
    void titleWindowIsShownAgainNotMade();
    void unregisteredWindowIsNotShown();
    void endProgramClosesEveryWindow();
};

void tst_WindowFlow::eachShowMakesAFreshWindow()
{
    WindowFlow flow;
    int made = 0;
    flow.registerWindow(WindowId::PracticeMenu, [&made] {
        ++made;
        return new QWidget;
    });

    flow.show(WindowId::PracticeMenu);
    QCOMPARE(made, 1);
    const QWidgetList afterFirst = QApplication::topLevelWidgets();
    QCOMPARE(afterFirst.size(), 1);
    QPointer<QWidget> first = afterFirst.first();
    QVERIFY(first->isVisible());
    // The factory returns a bare QWidget, so it is the flow that sets this attribute.
    QVERIFY(first->testAttribute(Qt::WA_DeleteOnClose));

    // A window that goes on closes itself, then the flow makes the next one.
    first->close();
    // The closed window may still await its delete, yet show() must run the factory again and not
    // bring that one back.
    flow.show(WindowId::PracticeMenu);
    QCOMPARE(made, 2);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
    QVERIFY(QApplication::topLevelWidgets().first()->isVisible());
}

void tst_WindowFlow::openWindowIsBroughtToTheFront()
{
    WindowFlow flow;
    int made = 0;
    flow.registerWindow(WindowId::ScoreSelection, [&made] {
        ++made;
        return new QWidget;
    });
    flow.show(WindowId::ScoreSelection);
    flow.show(WindowId::ScoreSelection);
    QCOMPARE(made, 1);
    QCOMPARE(QApplication::topLevelWidgets().size(), 1);
}

void tst_WindowFlow::titleWindowIsShownAgainNotMade()
{
    // Declared before the flow so that it outlives it.
    QWidget title;
    WindowFlow flow;
    flow.setTitleWindow(&title);
    QVERIFY(flow.isRegistered(WindowId::Title));
    flow.show(WindowId::Title);
    QVERIFY(title.isVisible());
    // The title window belongs to its creator, here the stack, so deleting it on close would be
    // fatal.
    QVERIFY(!title.testAttribute(Qt::WA_DeleteOnClose));
    title.hide();
    flow.show(WindowId::Title);
    QVERIFY(title.isVisible());
}

void tst_WindowFlow::unregisteredWindowIsNotShown()
{
    WindowFlow flow;
    QVERIFY(!flow.isRegistered(WindowId::WordRun));
    // Title counts as unregistered until setTitleWindow() is called.
    QVERIFY(!flow.isRegistered(WindowId::Title));
    flow.show(WindowId::WordRun);
    flow.show(WindowId::Title);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_WindowFlow::endProgramClosesEveryWindow()
{
    QWidget title;
    WindowFlow flow;
    flow.setTitleWindow(&title);
    flow.registerWindow(WindowId::ScoreSelection, [] { return new QWidget; });
    flow.show(WindowId::Title);
    flow.show(WindowId::ScoreSelection);
    // The flow knows nothing of this window, yet endProgram(), a static call, must close it too.
    QWidget loose;
    loose.show();

    WindowFlow::endProgram();

    const QWidgetList windows = QApplication::topLevelWidgets();
    // Asks for no visible window rather than no window, because title and loose live on the stack
    // and still exist.
    QVERIFY(std::none_of(windows.begin(), windows.end(), [](QWidget* w) { return w->isVisible(); }));
}

QTEST_MAIN(tst_WindowFlow)
#include "tst_WindowFlow.moc"
