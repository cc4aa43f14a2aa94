/*
 * Checks, with plain millisecond values and no real waiting, when a TickSchedule hands out its
 * one-second ticks, and that it has none before start() or after stop().
 */
#include "practice/TickSchedule.h"

#include <QTest>

class tst_TickSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ticksFallDueEverySecondFromTheStart();
    void stoppedScheduleHasNoDueTick();
};

void tst_TickSchedule::ticksFallDueEverySecondFromTheStart()
{
    TickSchedule schedule;
    schedule.start(5000);
    QVERIFY(!schedule.takeDueTick(5999));
    QCOMPARE(schedule.msUntilNextTick(5999), 1);
    QVERIFY(schedule.takeDueTick(6000));
    QVERIFY(!schedule.takeDueTick(6000));
    // A late check catches up on every tick that fell due meanwhile, and on no more.
    int caughtUp = 0;
    // Each call hands out one tick: those of 7000, 8000 and 9000 make 3, and the next is due at
    // 10000, 500 ms later.
    while (schedule.takeDueTick(9500))
        ++caughtUp;
    QCOMPARE(caughtUp, 3);
    QCOMPARE(schedule.msUntilNextTick(9500), 500);
}

void tst_TickSchedule::stoppedScheduleHasNoDueTick()
{
    TickSchedule schedule;
    QVERIFY(!schedule.takeDueTick(100000));
    schedule.start(0);
    schedule.stop();
    QVERIFY(!schedule.takeDueTick(100000));
}

QTEST_GUILESS_MAIN(tst_TickSchedule)
#include "tst_TickSchedule.moc"
