#include "report/ProgressChart.h"

#include <QChart>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace ProgressChart {

namespace {

// Runs up to this many are each drawn as a dot of this size.
constexpr qsizetype kDottedRuns = 200;
constexpr qreal kDotPixels = 7;

// Runs are counted whole: a tick every 1, 2, 5, 10, 20, 50 ... runs, at most ten steps across.
double runStep(double span)
{
    double step = 1;
    for (int i = 0; span / step > 10; ++i)
        step *= i % 3 == 1 ? 2.5 : 2;
    return step;
}

// A score step of 1, 2 or 5 times a power of ten, about five steps up to the top.
int scoreStep(int top)
{
    for (int power = 1;; power *= 10)
        for (int times : {1, 2, 5})
            if (top <= 5 * times * power || power > 100000000)
                return times * power;
}

} // namespace

QChart* make(const ProgressSeries& series)
{
    auto* chart = new QChart();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);

    auto* scores = new QLineSeries(chart);
    scores->setName(QStringLiteral("スコア"));
    scores->setColor(QColor(0x1F, 0x5F, 0xBF));
    auto* average = new QLineSeries(chart);
    average->setName(QStringLiteral("移動平均（%1回）").arg(ProgressSeries::kAverageRuns));
    QPen averagePen(QColor(0xE0, 0x80, 0x00));
    averagePen.setWidthF(2.5);
    average->setPen(averagePen);

    QList<QPointF> scorePoints;
    QList<QPointF> averagePoints;
    int top = std::max(series.bestScore, 10);
    for (size_t i = 0; i < series.points.size(); ++i) {
        const ProgressPoint& point = series.points[i];
        scorePoints.append(QPointF(double(i + 1), point.score));
        averagePoints.append(QPointF(double(i + 1), point.average));
        top = std::max(top, point.score);
    }
    scores->replace(scorePoints);
    average->replace(averagePoints);
    chart->addSeries(scores);
    chart->addSeries(average);

    // Half a run of room at either end, so that a first or only run is not drawn on the axis.
    const double runsShown = std::max<double>(double(series.points.size()), 1.0);
    const double left = 0.5;
    const double right = runsShown + 0.5;
    if (series.bestScore >= 0) {
        auto* best = new QLineSeries(chart);
        best->setName(QStringLiteral("ベスト記録 %1（%2）").arg(series.bestScore).arg(series.bestWhen));
        QPen bestPen(QColor(0xC0, 0x20, 0x20));
        bestPen.setStyle(Qt::DashLine);
        bestPen.setWidthF(1.5);
        best->setPen(bestPen);
        best->append(left, series.bestScore);
        best->append(right, series.bestScore);
        chart->addSeries(best);
    }
    // Each run is a dot drawn over the lines, so that a run on the best line, a single one too,
    // stays in sight; with more runs than can be told apart the line alone shows them.
    if (!scorePoints.isEmpty() && scorePoints.size() <= kDottedRuns) {
        auto* dots = new QScatterSeries(chart);
        dots->setName(scores->name());
        dots->setMarkerShape(QScatterSeries::MarkerShapeCircle);
        dots->setMarkerSize(kDotPixels);
        dots->setColor(scores->color());
        dots->setBorderColor(Qt::white);
        dots->replace(scorePoints);
        chart->addSeries(dots);
        // The line's entry of the legend stands for both.
        for (QLegendMarker* marker : chart->legend()->markers(dots))
            marker->setVisible(false);
    }

    auto* runs = new QValueAxis(chart);
    runs->setTitleText(QStringLiteral("回（古い順）"));
    runs->setLabelFormat(QStringLiteral("%d"));
    runs->setRange(left, right);
    runs->setTickType(QValueAxis::TicksDynamic);
    runs->setTickAnchor(1);
    runs->setTickInterval(runStep(runsShown - 1));
    auto* points = new QValueAxis(chart);
    points->setTitleText(QStringLiteral("スコア"));
    points->setLabelFormat(QStringLiteral("%d"));
    // Ticks on round scores, the top a step above the highest.
    const int step = scoreStep(top);
    points->setRange(0, (top / step + 1) * step);
    points->setTickType(QValueAxis::TicksDynamic);
    points->setTickAnchor(0);
    points->setTickInterval(step);
    chart->addAxis(runs, Qt::AlignBottom);
    chart->addAxis(points, Qt::AlignLeft);
    for (QAbstractSeries* each : chart->series()) {
        each->attachAxis(runs);
        each->attachAxis(points);
    }
    return chart;
}

} // namespace ProgressChart
