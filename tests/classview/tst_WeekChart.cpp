// The weekly chart's axis: its ticks fall on Mondays, at most nine of them, for ranges of a week
// to years, across the changes to and from summer time, with every week's point inside the range.
#include "classview/WeekChart.h"

#include <QApplication>
#include <QChart>
#include <QDateTimeAxis>
#include <QTest>

class tst_WeekChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ticksFallOnMondays_data();
    void ticksFallOnMondays();
};

void tst_WeekChart::initTestCase()
{
    // A zone with summer time, so that a week is not always 7 × 24 hours.
    qputenv("TZ", "Europe/Berlin");
    tzset();
}

void tst_WeekChart::ticksFallOnMondays_data()
{
    QTest::addColumn<int>("weeks");
    QTest::addColumn<int>("every"); // a point every this many weeks
    QTest::newRow("one week") << 1 << 1;
    QTest::newRow("five weeks") << 5 << 1;
    QTest::newRow("nine weeks") << 9 << 1;
    QTest::newRow("thirteen weeks, a prime") << 13 << 1;
    QTest::newRow("a school year") << 53 << 2;
    QTest::newRow("six years") << 313 << 3;
}

void tst_WeekChart::ticksFallOnMondays()
{
    QFETCH(int, weeks);
    QFETCH(int, every);
    ClassChoice choice;
    // From the Monday before the spring change of 2024, across it and (for the longer) the autumn's.
    const QDate first(2024, 3, 25);
    for (int week = 0; week < weeks; week += every)
        choice.weeks.push_back({first.addDays(7 * week), 3, 40.0 + week});
    if (choice.weeks.back().monday != first.addDays(7 * (weeks - 1)))
        choice.weeks.push_back({first.addDays(7 * (weeks - 1)), 3, 50.0});
    std::unique_ptr<QChart> chart(WeekChart::make(&choice));
    auto* axis = chart->findChild<QDateTimeAxis*>(QStringLiteral("WeekAxis"));
    QVERIFY(axis);
    const int ticks = axis->tickCount();
    QVERIFY2(ticks >= 2 && ticks <= 9, qPrintable(QString::number(ticks)));
    const qint64 from = axis->min().toMSecsSinceEpoch();
    const qint64 to = axis->max().toMSecsSinceEpoch();
    for (int tick = 0; tick < ticks; ++tick) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(from + (to - from) * tick / (ticks - 1));
        QVERIFY2(at.date().dayOfWeek() == Qt::Monday, qPrintable(at.toString(Qt::ISODate)));
    }
    for (const WeekMedian& week : choice.weeks) {
        QVERIFY(week.monday >= axis->min().date());
        QVERIFY(week.monday < axis->max().date());
    }
}

QTEST_MAIN(tst_WeekChart)
#include "tst_WeekChart.moc"
