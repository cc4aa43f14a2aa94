#include "report/ReportPages.h"

#include "report/KeyShadeView.h"
#include "report/ProgressChart.h"

#include <QBuffer>
#include <QChart>
#include <QGraphicsScene>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <numeric>

namespace {

const QString kFontFamily = QStringLiteral("IPAGothic");
constexpr double kLine = 15.0; // points
constexpr double kTop = 36.0;  // where a page's text starts under its heading
// A table's text, and the smallest it is made to fit the paper (the font is sized in whole points).
constexpr double kTableFont = 10.0;
constexpr double kSmallestTableFont = 7.0;
constexpr double kCellPadding = 4.0; // on either side of a cell's text

// Pixel sizes are whole numbers, so 8.5 gives a 9-point font and 9.5 a 10-point one.
QFont fontOf(double points, bool bold = false)
{
    QFont font(kFontFamily);
    // The painter works in points, so a pixel of the font is a point on the page.
    font.setPixelSize(qRound(points));
    font.setBold(bold);
    return font;
}

// Gives the horizontal half only; the caller adds the vertical alignment.
Qt::Alignment alignmentOf(SheetAlignment alignment)
{
    switch (alignment) {
    case SheetAlignment::Left:
        return Qt::AlignLeft;
    case SheetAlignment::Centre:
        return Qt::AlignHCenter;
    case SheetAlignment::Right:
        break;
    }
    return Qt::AlignRight;
}

// Draws in points from the top left of the page's printable area.
class PageWriter
{
public:
    // The painter starts on the device here, and the resolution and page size are read once, so
    // both must be set before a writer is made. The sheet is kept by reference and has to outlive
    // the writer.
    PageWriter(QPagedPaintDevice& device, const ReportSheet& sheet, const QDateTime& printedAt)
        : m_device(device), m_painter(&device), m_sheet(sheet), m_printedAt(printedAt)
    {
        // At 300 dots per inch the scale is 300 / 72, about 4.17 device units to the point.
        const double scale = device.logicalDpiX() / 72.0;
        m_painter.scale(scale, scale);
        // The printable area leaves out the margins: A4 with 15 mm on each side gives about 510 by
        // 757 points.
        m_width = device.pageLayout().paintRect(QPageLayout::Point).width();
        m_height = device.pageLayout().paintRect(QPageLayout::Point).height();
    }

    bool isActive() const { return m_painter.isActive(); }

    void part(const SheetPart& part)
    {
        if (m_pages++ > 0)
            m_device.newPage();
        m_heading = part.heading;
        heading(part.heading);
        for (size_t b = 0; b < part.blocks.size(); ++b) {
            const SheetBlock& block = part.blocks[b];
            if (block.kind == SheetBlock::Kind::Note && block.note.screenOnly)
                continue;
            // A title stays on the page of what it leads.
            if (block.kind == SheetBlock::Kind::Note && block.note.style == NoteStyle::Title)
                makeRoom(std::min(m_height - kTop, led(part.blocks, b)));
            this->block(block);
        }
    }

private:
    // Picture blocks hold an index into the sheet's charts or keyboards; an index past the end
    // draws nothing.
    void block(const SheetBlock& block)
    {
        switch (block.kind) {
        case SheetBlock::Kind::Note:
            note(block.note);
            break;
        case SheetBlock::Kind::Facts:
            text(block.note.text);
            m_y += 4;
            break;
        case SheetBlock::Kind::Table:
            // Room is asked for before the title is drawn, since makeRoom cannot move what is
            // already on the page.
            makeRoom(4 * kLine);
            text(block.table.title, 11, true);
            table(block.table);
            break;
        case SheetBlock::Kind::Chart:
            if (block.picture < m_sheet.charts.size())
                chart(m_sheet.charts[block.picture]);
            break;
        case SheetBlock::Kind::Keyboard:
            if (block.picture < m_sheet.keyboards.size())
                keyboard(m_sheet.keyboards[block.picture]);
            break;
        }
    }

    // With 280 points, a title (19), a line of text (15) and a chart with its margin (300) come to
    // 334. Two such groups take 668 of the roughly 721 points below the heading of an A4 page, so
    // a greater height could leave one chart to a page.
    double chartHeight() const { return m_sheet.charts.size() > 1 ? 280.0 : 420.0; }

    // The height of a title and of what follows it up to the next title.
    double led(const std::vector<SheetBlock>& blocks, size_t title) const
    {
        // A title takes one line and the 4 points that text adds below it. These figures repeat
        // what the drawing methods use, so a changed height there has to be changed here too.
        double height = kLine + 4;
        for (size_t b = title + 1; b < blocks.size(); ++b) {
            const SheetBlock& next = blocks[b];
            if (next.kind == SheetBlock::Kind::Note && next.note.style == NoteStyle::Title)
                break;
            switch (next.kind) {
            case SheetBlock::Kind::Chart:
                height += chartHeight() + 20;
                break;
            case SheetBlock::Kind::Keyboard:
                height += 200;
                break;
            case SheetBlock::Kind::Table:
                // Only the start of a table is counted, because its rows may run on to further
                // pages.
                height += 4 * kLine;
                break;
            case SheetBlock::Kind::Note:
            case SheetBlock::Kind::Facts:
                height += kLine;
                break;
            }
        }
        return height;
    }

    void heading(const QString& part)
    {
        m_painter.setPen(Qt::black);
        m_painter.setFont(fontOf(16, true));
        m_painter.drawText(QRectF(0, 0, m_width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                           part + QStringLiteral("　") + m_sheet.user);
        m_painter.setFont(fontOf(9));
        m_painter.drawText(
            QRectF(0, 0, m_width, 22), Qt::AlignRight | Qt::AlignVCenter,
            (m_sheet.period.isEmpty() ? QString() : QStringLiteral("期間 %1　").arg(m_sheet.period)) +
                QStringLiteral("印刷日 ") + m_printedAt.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
        m_painter.drawLine(QPointF(0, 26), QPointF(m_width, 26));
        m_y = kTop;
    }

    // What does not fit below goes on to a page of its own under the same heading; the shorter
    // papers (Letter) need it where A4 does not.
    void makeRoom(double height)
    {
        // At m_y 720 on a page 757 points high, a height of 60 ends at 780 and starts a new page.
        // A page with nothing under its heading is kept even when the height is too great, as a
        // new one would offer no more room and leave an empty page behind.
        if (m_y + height <= m_height || m_y <= kTop)
            return;
        m_device.newPage();
        ++m_pages;
        // m_heading itself keeps the plain heading, so a third page gets the continuation mark
        // once and not twice.
        heading(m_heading + QStringLiteral("（続き）"));
    }

    void note(const SheetNote& note)
    {
        switch (note.style) {
        case NoteStyle::Title:
            text(note.text, 11, true);
            break;
        case NoteStyle::Small:
            text(note.text, 8.5);
            m_y += 6;
            break;
        case NoteStyle::Plain:
            text(note.text);
            break;
        }
    }

    void text(const QString& line, double size = 10, bool bold = false)
    {
        m_painter.setFont(fontOf(size, bold));
        // A line longer than the paper is wide goes on to the next line.
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;
        // The height is measured with the width and flags used for drawing, so that wrapping is
        // counted. A short line still takes a full kLine, which keeps lines evenly spaced.
        const double height =
            std::max(kLine, m_painter.boundingRect(QRectF(0, 0, m_width, 10 * kLine), flags, line).height());
        makeRoom(height);
        m_painter.drawText(QRectF(0, m_y, m_width, height), flags, line);
        // Of the sizes used here only the 11-point titles are above 10, so they alone get the
        // extra gap.
        m_y += height + (size > 10 ? 4 : 0);
    }

    // Each column as wide as its title and its widest cell need at the table's font (and at least as
    // wide as the sheet asks), so that no cell is cut.
    std::vector<double> columnWidths(const SheetTable& table, double size)
    {
        std::vector<double> widths;
        for (size_t c = 0; c < table.columns.size(); ++c) {
            m_painter.setFont(fontOf(size, true));
            double widest = m_painter.boundingRect(QRectF(), Qt::AlignLeft, table.columns[c].title).width();
            m_painter.setFont(fontOf(size));
            for (const QStringList& row : table.rows)
                if (c < size_t(row.size()))
                    widest = std::max(
                        widest, m_painter.boundingRect(QRectF(), Qt::AlignLeft, row[qsizetype(c)]).width());
            widths.push_back(std::max(table.columns[c].width, widest + 2 * kCellPadding + 1));
        }
        return widths;
    }

    void table(const SheetTable& table)
    {
        // A table wider than the paper is drawn in a smaller font until it fits, its cells whole; only
        // below the smallest font is it narrowed to the paper.
        double size = kTableFont;
        std::vector<double> widths = columnWidths(table, size);
        const auto total = [&] { return std::accumulate(widths.begin(), widths.end(), 0.0); };
        while (total() > m_width && size > kSmallestTableFont) {
            size -= 1.0;
            widths = columnWidths(table, size);
        }
        const double narrowing = total() > m_width ? m_width / total() : 1.0;
        const auto drawRow = [&](const QStringList& cells, bool head) {
            makeRoom(kLine);
            m_painter.setFont(fontOf(size, head));
            double x = 0;
            for (size_t c = 0; c < table.columns.size(); ++c) {
                const double width = widths[c] * narrowing;
                const QRectF cell(x, m_y, width, kLine);
                if (head)
                    m_painter.fillRect(cell, QColor(0xE8, 0xE8, 0xE8));
                m_painter.setPen(QColor(0xA0, 0xA0, 0xA0));
                m_painter.drawRect(cell);
                m_painter.setPen(Qt::black);
                const QString value = c < size_t(cells.size()) ? cells[qsizetype(c)] : QString();
                m_painter.drawText(cell.adjusted(kCellPadding, 0, -kCellPadding, 0),
                                   (head ? Qt::AlignHCenter : alignmentOf(table.columns[c].alignment)) |
                                       Qt::AlignVCenter,
                                   value);
                x += width;
            }
            m_y += kLine;
        };
        QStringList titles;
        for (const SheetColumn& column : table.columns)
            titles.append(column.title);
        // A table's title, its headings and a first row stay together.
        makeRoom(3 * kLine);
        drawRow(titles, true);
        for (const QStringList& row : table.rows)
            drawRow(row, false);
        m_y += 8;
    }

    void chart(const ProgressSeries& series)
    {
        // A series without runs takes no space; the text block before it says that there are none.
        if (series.points.empty())
            return;
        QGraphicsScene scene;
        QChart* chart = ProgressChart::make(series);
        // The scene takes ownership of the chart and deletes it when this method ends.
        scene.addItem(chart);
        // One chart takes the page; of many, two share one.
        const double height = chartHeight();
        makeRoom(height + 20);
        // Worked out after makeRoom, which may have moved m_y to a new page. On paper too short
        // for the full height the chart shrinks to what is left above a 20-point margin.
        const QRectF area(0, 0, m_width, std::min(height, m_height - m_y - 20));
        chart->setGeometry(area);
        chart->setFont(fontOf(9));
        scene.setSceneRect(area);
        // Source and target have the same size, so one scene unit is one point and the 9-point
        // font keeps its size.
        scene.render(&m_painter, area.translated(0, m_y + 6), area);
        m_y += area.height() + 12;
    }

    void keyboard(const WeakKeys& weak)
    {
        // 4 points above, 190 for the board and 6 below make up the 200 asked for here and counted
        // in led.
        makeRoom(200);
        const QRectF board(0, m_y + 4, m_width, 190);
        KeyShadeView::paintKeyboard(m_painter, board, weak);
        m_y = board.bottom() + 6;
    }

    QPagedPaintDevice& m_device;
    QPainter m_painter;
    const ReportSheet& m_sheet;
    QDateTime m_printedAt;
    double m_width = 0;
    double m_height = 0;
    double m_y = 0;
    int m_pages = 0;
    QString m_heading;
};

} // namespace

namespace ReportPages {

void paint(QPagedPaintDevice& device, const ReportSheet& sheet, const QDateTime& printedAt)
{
    PageWriter writer(device, sheet, printedAt);
    // If the painter could not start on the device, nothing is drawn and the caller is not told.
    if (!writer.isActive())
        return;
    for (const SheetPart& part : sheet.parts)
        writer.part(part);
}

// pdf builds its page from the same values, so a change to the margins belongs in both places.
QPageLayout pdfLayout(const QPageSize& pageSize)
{
    return QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
}

QByteArray pdf(const ReportSheet& sheet, const QDateTime& printedAt, const QPageSize& pageSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer while the buffer it writes to still exists, and
        // before the bytes are returned.
        QPdfWriter writer(&buffer);
        // Layout and resolution come before paint, which takes its scale and page size from them
        // once.
        writer.setPageLayout(
            QPageLayout(pageSize, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        writer.setResolution(300);
        writer.setTitle(sheet.title);
        writer.setCreator(QStringLiteral("Kibarin"));
        paint(writer, sheet, printedAt);
    }
    return bytes;
}

} // namespace ReportPages
