/*
 * Draws a class's weekly medians as a line over time, each week placed at its Monday's midnight in
 * milliseconds. Both axis ranges come from the gathered points; a null or empty choice keeps the
 * default ranges and shows bare axes.
 */
#include "classview/WeekChart.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>

#include <algorithm>

namespace WeekChart {

QChart* make(const ClassChoice* choice)
{
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* medians = new QLineSeries(chart);
    medians->setName(QStringLiteral("クラスの中央値（週ごと）"));
    QPen pen(QColor(0x1F, 0x5F, 0xBF));
    pen.setWidthF(2);
    medians->setPen(pen);
    QList<QPointF> points;
    // The least height of the score axis, so that low or absent medians still leave it a usable
    // range.
    double top = 10;
    QDateTime first = QDateTime(QDate::currentDate(), QTime(0, 0));
    QDateTime last = first.addDays(7);
    if (choice && !choice->weeks.empty()) {
        for (const WeekMedian& week : choice->weeks) {
            points.append(
                QPointF(double(QDateTime(week.monday, QTime(0, 0)).toMSecsSinceEpoch()), week.median));
            top = std::max(top, week.median);
        }
        // This relies on the weeks being in date order; the 7 days added keep a lone week from
        // giving an empty range.
        first = QDateTime(choice->weeks.front().monday, QTime(0, 0));
        last = QDateTime(choice->weeks.back().monday, QTime(0, 0)).addDays(7);
    }
    medians->replace(points);
    medians->setPointsVisible(points.size() <= 120);
    chart->addSeries(medians);

    auto* weeks = new QDateTimeAxis(chart);
    weeks->setTitleText(QStringLiteral("週（月曜日）"));
    weeks->setFormat(first.daysTo(last) > 400 ? QStringLiteral("yyyy/MM") : QStringLiteral("MM/dd"));
    weeks->setRange(first, last);
    // A span of 28 days gives 28 / 7 + 1 = 5 ticks, one a week; 140 days would give 21, cut to 9.
    weeks->setTickCount(std::clamp(int(first.daysTo(last) / 7) + 1, 2, 9));
    auto* scores = new QValueAxis(chart);
    scores->setTitleText(QStringLiteral("スコア"));
    scores->setLabelFormat(QStringLiteral("%d"));
    scores->setRange(0, top + top / 10 + 1);
    // The series and the axes must belong to the chart before attachAxis can join them.
    chart->addAxis(weeks, Qt::AlignBottom);
    chart->addAxis(scores, Qt::AlignLeft);
    medians->attachAxis(weeks);
    medians->attachAxis(scores);
    return chart;
}

} // namespace WeekChart
