#include "report/ReportPages.h"

#include "report/KeyShadeView.h"
#include "practice/KeyboardModel.h"
#include "report/ProgressChart.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace {

const QString kFontFamily = QStringLiteral("IPAGothic");
constexpr double kLine = 15.0; // points

QFont fontOf(double points, bool bold = false)
{
    QFont font(kFontFamily);
    // The painter works in points, so a pixel of the font is a point on the page.
    font.setPixelSize(qRound(points));
    font.setBold(bold);
    return font;
}

// Draws in points from the top left of the page's printable area.
class PageWriter
{
public:
    PageWriter(QPagedPaintDevice& device, const ReportData& data, const QDateTime& printedAt)
        : m_device(device), m_painter(&device), m_data(data), m_printedAt(printedAt)
    {
        const double scale = device.logicalDpiX() / 72.0;
        m_painter.scale(scale, scale);
        m_width = device.pageLayout().paintRect(QPageLayout::Point).width();
        m_height = device.pageLayout().paintRect(QPageLayout::Point).height();
    }

    bool isActive() const { return m_painter.isActive(); }

    void newPage()
    {
        m_device.newPage();
        m_y = 0;
    }

    void heading(const QString& part)
    {
        m_painter.setPen(Qt::black);
        m_painter.setFont(fontOf(16, true));
        m_painter.drawText(QRectF(0, 0, m_width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                           part + QStringLiteral("　") + m_data.user);
        m_painter.setFont(fontOf(9));
        m_painter.drawText(QRectF(0, 0, m_width, 22), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("印刷日 ") +
                               m_printedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        m_painter.drawLine(QPointF(0, 26), QPointF(m_width, 26));
        m_y = 36;
    }

    void text(const QString& line, double size = 10, bool bold = false)
    {
        m_painter.setFont(fontOf(size, bold));
        m_painter.drawText(QRectF(0, m_y, m_width, kLine), Qt::AlignLeft | Qt::AlignVCenter, line);
        m_y += kLine + (size > 10 ? 4 : 0);
    }

    struct Column
    {
        QString title;
        double width;
        Qt::Alignment alignment;
    };

    void table(const std::vector<Column>& columns, const std::vector<QStringList>& rows)
    {
        const auto drawRow = [&](const QStringList& cells, bool head) {
            m_painter.setFont(fontOf(9.5, head));
            double x = 0;
            for (size_t c = 0; c < columns.size(); ++c) {
                const QRectF cell(x, m_y, columns[c].width, kLine);
                if (head)
                    m_painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
                m_painter.setPen(QColor(0xA0, 0xA0, 0xA0));
                m_painter.drawRect(cell);
                m_painter.setPen(Qt::black);
                const QString value = c < size_t(cells.size()) ? cells[qsizetype(c)] : QString();
                m_painter.drawText(cell.adjusted(4, 0, -4, 0),
                                   (head ? Qt::AlignHCenter : columns[c].alignment) | Qt::AlignVCenter,
                                   value);
                x += columns[c].width;
            }
            m_y += kLine;
        };
        QStringList titles;
        for (const Column& column : columns)
            titles.append(column.title);
        drawRow(titles, true);
        for (const QStringList& row : rows)
            drawRow(row, false);
        m_y += 8;
    }

    void tablesPage()
    {
        heading(QStringLiteral("成績表"));
        const ScoreTable& first = m_data.tables[0];
        text(QStringLiteral("総打数 %1　　総使用数 %2　　記録された練習 %3回")
                 .arg(first.totalHits.trimmed(), first.totalUses.trimmed())
                 .arg(m_data.runCount));
        m_y += 4;
        for (const ScoreTable& table : m_data.tables) {
            text(table.caption, 11, true);
            std::vector<QStringList> rows;
            for (const ScoreRow& row : table.rows) {
                if (!row.name.isEmpty())
                    rows.push_back({row.name, row.hits.trimmed(), row.misses.trimmed(), row.score.trimmed(),
                                    row.date + u' ' + row.time});
            }
            scoreTable(rows);
        }
    }

    void progressPage()
    {
        heading(QStringLiteral("推移"));
        const ProgressSeries& series = m_data.progress;
        text(ProgressChart::choiceText(series.choice), 11, true);
        if (series.points.empty()) {
            text(QStringLiteral("この練習の記録はまだありません。"));
            return;
        }
        text(QStringLiteral("直近%1回（%2〜%3）　最新 %4　移動平均 %5")
                 .arg(series.points.size())
                 .arg(series.points.front().at.toString(QStringLiteral("yyyy/MM/dd")),
                      series.points.back().at.toString(QStringLiteral("yyyy/MM/dd")))
                 .arg(series.points.back().score)
                 .arg(series.points.back().average, 0, 'f', 1));
        QGraphicsScene scene;
        QChart* chart = ProgressChart::make(series);
        scene.addItem(chart);
        const QRectF area(0, 0, m_width, std::min(420.0, m_height - m_y - 20));
        chart->setGeometry(area);
        chart->setFont(fontOf(9));
        scene.setSceneRect(area);
        scene.render(&m_painter, area.translated(0, m_y + 6), area);
        m_y += area.height() + 12;
    }

    void weakKeysPage()
    {
        heading(QStringLiteral("苦手キー"));
        const WeakKeys& weak = m_data.weak;
        text(windowText(weak), 11, true);
        const QRectF board(0, m_y + 4, m_width, 190);
        KeyShadeView::paintKeyboard(m_painter, board, weak);
        m_y = board.bottom() + 6;
        text(
            QStringLiteral("色が濃いキーほどミスが多く、数字はミス率（%）。灰色のキーは出題されていません。"),
            8.5);
        m_y += 6;
        text(QStringLiteral("ミスの多いキー（%1回以上出題されたキー）").arg(WeakKeys::kRankedFrom), 11, true);
        std::vector<QStringList> rows;
        int rank = 1;
        for (const KeyRate& key : weak.weakest)
            rows.push_back(keyRow(rank++, key));
        table({{QStringLiteral("順位"), 40, Qt::AlignRight},
               {QStringLiteral("キー"), 50, Qt::AlignHCenter},
               {QStringLiteral("指"), 90, Qt::AlignHCenter},
               {QStringLiteral("出題"), 70, Qt::AlignRight},
               {QStringLiteral("ミス"), 70, Qt::AlignRight},
               {QStringLiteral("ミス率"), 70, Qt::AlignRight}},
              rows);
        text(QStringLiteral("指ごとのミス率"), 11, true);
        rows.clear();
        for (const FingerRate& finger : weak.fingers)
            rows.push_back({ReportFigures::fingerName(finger.finger), QString::number(finger.targets),
                            QString::number(finger.misses),
                            finger.targets > 0 ? ReportFigures::percent(finger.rate) : QStringLiteral("－")});
        table({{QStringLiteral("指"), 90, Qt::AlignHCenter},
               {QStringLiteral("出題"), 70, Qt::AlignRight},
               {QStringLiteral("ミス"), 70, Qt::AlignRight},
               {QStringLiteral("ミス率"), 70, Qt::AlignRight}},
              rows);
    }

    static QString windowText(const WeakKeys& weak)
    {
        if (weak.runs == 0)
            return QStringLiteral("直近%1回の練習が対象（記録はまだありません）").arg(weak.windowRuns);
        return QStringLiteral("直近%1回の練習が対象：%2回分（%3〜%4）")
            .arg(weak.windowRuns)
            .arg(weak.runs)
            .arg(weak.first.toString(QStringLiteral("yyyy/MM/dd")),
                 weak.last.toString(QStringLiteral("yyyy/MM/dd")));
    }

    static QStringList keyRow(int rank, const KeyRate& key)
    {
        const auto finger = KeyboardModel::FingerOfCharacter(*KeyboardModel::KeyCharacter(key.key));
        return {QString::number(rank),
                ReportFigures::keyCap(key.key),
                finger ? ReportFigures::fingerName(*finger) : QString(),
                QString::number(key.targets),
                QString::number(key.misses),
                ReportFigures::percent(key.rate)};
    }

private:
    void scoreTable(const std::vector<QStringList>& rows)
    {
        table({{QStringLiteral("コース"), 190, Qt::AlignLeft},
               {QStringLiteral("ヒット"), 60, Qt::AlignRight},
               {QStringLiteral("ミス"), 60, Qt::AlignRight},
               {QStringLiteral("スコア"), 60, Qt::AlignRight},
               {QStringLiteral("更新日時"), 120, Qt::AlignHCenter}},
              rows);
    }

    QPagedPaintDevice& m_device;
    QPainter m_painter;
    const ReportData& m_data;
    QDateTime m_printedAt;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
};

} // namespace

namespace ReportPages {

void paint(QPagedPaintDevice& device, const ReportData& data, const QDateTime& printedAt)
{
    PageWriter writer(device, data, printedAt);
    if (!writer.isActive())
        return;
    writer.tablesPage();
    writer.newPage();
    writer.progressPage();
    writer.newPage();
    writer.weakKeysPage();
}

QByteArray pdf(const ReportData& data, const QDateTime& printedAt)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(QStringLiteral("成績 ") + data.user);
        writer.setCreator(QStringLiteral("Kibarin"));
        paint(writer, data, printedAt);
    }
    return bytes;
}

} // namespace ReportPages
