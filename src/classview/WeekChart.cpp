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
    // Every point and tick at noon of a Monday: the axis spaces its ticks evenly in time, and a
    // change to or from summer time moves a tick an hour, never off its Monday.
    const auto noon = [](const QDate& monday) { return QDateTime(monday, QTime(12, 0)); };
    QList<QPointF> points;
    double top = 10;
    QDate firstMonday = QDate::currentDate().addDays(1 - QDate::currentDate().dayOfWeek());
    qint64 weekCount = 1;
    if (choice && !choice->weeks.empty()) {
        for (const WeekMedian& week : choice->weeks) {
            points.append(QPointF(double(noon(week.monday).toMSecsSinceEpoch()), week.median));
            top = std::max(top, week.median);
        }
        firstMonday = choice->weeks.front().monday;
        weekCount = std::max<qint64>(1, firstMonday.daysTo(choice->weeks.back().monday) / 7 + 1);
    }
    // At most nine ticks, a whole number of weeks apart: the range is made a multiple of the step.
    const qint64 step = (weekCount + 7) / 8;
    const qint64 steps = (weekCount + step - 1) / step;
    const QDateTime first = noon(firstMonday);
    const QDateTime last = noon(firstMonday.addDays(7 * step * steps));
    medians->replace(points);
    medians->setPointsVisible(points.size() <= 120);
    chart->addSeries(medians);

    auto* weeks = new QDateTimeAxis(chart);
    weeks->setObjectName(QStringLiteral("WeekAxis"));
    weeks->setTitleText(QStringLiteral("週（月曜日）"));
    weeks->setFormat(first.daysTo(last) > 400 ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("MM/dd"));
    weeks->setRange(first, last);
    weeks->setTickCount(int(steps) + 1);
    auto* scores = new QValueAxis(chart);
    scores->setTitleText(QStringLiteral("スコア"));
    scores->setLabelFormat(QStringLiteral("%d"));
    scores->setRange(0, top + top / 10 + 1);
    chart->addAxis(weeks, Qt::AlignBottom);
    chart->addAxis(scores, Qt::AlignLeft);
    medians->attachAxis(weeks);
    medians->attachAxis(scores);
    return chart;
}

} // namespace WeekChart
