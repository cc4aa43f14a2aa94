/*
 * Checks that the hourglass goes away on an arrow call, at the end of a BusyScope and when the
 * QtBusyCursor itself is destroyed, by reading Qt's application-wide override cursor.
 */
#include "app/QtBusyCursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

class tst_QtBusyCursor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void arrowEndsEveryBusyCall();
    void scopeEndsTheHourglass();
};

namespace {
bool hourglass()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}
} // namespace

void tst_QtBusyCursor::arrowEndsEveryBusyCall()
{
    QtBusyCursor busy;
    busy.showBusy();
    QVERIFY(hourglass());
    // Qt stacks override cursors, so two pushes would need two restores; a single showArrow() must
    // still leave none.
    busy.showBusy();
    busy.showArrow();
    QVERIFY(!QGuiApplication::overrideCursor());
    // An arrow call with no hourglass up must change nothing.
    busy.showArrow();
    QVERIFY(!QGuiApplication::overrideCursor());
}

void tst_QtBusyCursor::scopeEndsTheHourglass()
{
    {
        QtBusyCursor busy;
        {
            BusyScope scope(busy);
            QVERIFY(hourglass());
        }
        QVERIFY(!QGuiApplication::overrideCursor());
        busy.showBusy();
    }
    // An hourglass left on is taken off when the program's busy pointer goes away.
    QVERIFY(!QGuiApplication::overrideCursor());
}

QTEST_MAIN(tst_QtBusyCursor)
#include "tst_QtBusyCursor.moc"
