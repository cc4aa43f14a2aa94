/*
 * Lays a certificate out on one page, for any paged device or as PDF bytes. pdf() sets up a
 * landscape writer and hands it to paint(), so both ways share one layout. paint() measures in
 * points but takes its sizes and vertical places from u, a hundredth of the printable height,
 * which keeps A4 and A5 in proportion. Each text goes through centred(), which shrinks a line that
 * is too wide for its band.
 */
#include "report/CertificatePages.h"

#include <QBuffer>
#include <QFont>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

namespace CertificatePages {

namespace {

const QString kFontFamily = QStringLiteral("IPAGothic");
const QColor kInk(0x1f, 0x2f, 0x5f);
const QColor kGold(0xb0, 0x8d, 0x2e);

QFont fontOf(double height, bool bold = false)
{
    QFont font(kFontFamily);
    // A pixel size counts in the painter's own units, so text scales with the window paint() sets;
    // the floor of 1 is there because Qt refuses a size of 0.
    font.setPixelSize(qMax(1, qRound(height)));
    font.setBold(bold);
    return font;
}

// One line of text centred in its band, made smaller until it fits the width.
void centred(QPainter& painter, const QRectF& band, const QString& text, double height, bool bold,
             const QColor& colour)
{
    double size = height;
    QFont font = fontOf(size, bold);
    painter.setFont(font);
    // Each round takes 8% off and measures again, say 22.1, 20.4, 18.7. The floor of 4 ends the
    // loop even when the text never fits, and the line is then drawn at that last size.
    while (size > 4 && painter.fontMetrics().horizontalAdvance(text) > band.width()) {
        size *= 0.92;
        font = fontOf(size, bold);
        painter.setFont(font);
    }
    painter.setPen(colour);
    painter.drawText(band, Qt::AlignCenter, text);
}

} // namespace

void paint(QPagedPaintDevice& device, const Certificate& certificate)
{
    QPainter painter(&device);
    // Points on the printable area: the painter's window is the area, whatever the resolution.
    const QRectF area = device.pageLayout().paintRect(QPageLayout::Point);
    painter.setWindow(QRect(0, 0, qRound(area.width()), qRound(area.height())));
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = area.width();
    const double h = area.height();
    // On A4 with 12 mm margins the area is 186 mm high, about 527 points, so u is about 5.27.
    const double u = h / 100; // one hundredth of the height: every measure below follows the page

    // Two frames, a gold one and a thin one inside it.
    painter.setPen(QPen(kGold, 2.4 * u / 2));
    // The pen is 1.2u wide and centred on a line u from the edge, so it covers 0.4u to 1.6u and
    // stays inside the printable area.
    painter.drawRect(QRectF(u, u, w - 2 * u, h - 2 * u));
    painter.setPen(QPen(kInk, 0.25 * u));
    painter.drawRect(QRectF(3 * u, 3 * u, w - 6 * u, h - 6 * u));
    for (const QPointF corner : {QPointF(5 * u, 5 * u), QPointF(w - 5 * u, 5 * u), QPointF(5 * u, h - 5 * u),
                                 QPointF(w - 5 * u, h - 5 * u)}) {
        painter.setBrush(kGold);
        painter.setPen(Qt::NoPen);
        // The dots reach from 3.8u to 6.2u, just clear of the inner frame at 3u.
        painter.drawEllipse(corner, 1.2 * u, 1.2 * u);
    }
    painter.setBrush(Qt::NoBrush);

    const double left = 10 * u;
    const double width = w - 20 * u;
    // Takes top and height in hundredths of the page height: band(28, 10) runs from 28u to 38u.
    // Bands must not overlap, since centred() fits text to the width alone.
    const auto band = [&](double top, double height) { return QRectF(left, top * u, width, height * u); };
    centred(painter, band(9, 14), QStringLiteral("認　定　証"), 12 * u, true, kInk);
    painter.setPen(QPen(kGold, 0.4 * u));
    painter.drawLine(QPointF(w / 2 - 30 * u, 24 * u), QPointF(w / 2 + 30 * u, 24 * u));
    centred(painter, band(28, 10), certificate.user + QStringLiteral("　殿"), 7 * u, true, Qt::black);
    centred(painter, band(41, 14), certificate.familyName + QStringLiteral("　") + certificate.level, 11 * u,
            true, kInk);
    centred(painter, band(57, 7), certificate.statement, 4.2 * u, false, Qt::black);
    centred(painter, band(65, 6), certificate.figures, 3.6 * u, false, Qt::black);
    centred(painter, band(75, 6), certificate.date, 4 * u, false, Qt::black);
    // School comes before class, either may stand alone, and with neither the band stays blank.
    QStringList issuer;
    if (!certificate.schoolName.isEmpty())
        issuer.append(certificate.schoolName);
    if (!certificate.className.isEmpty())
        issuer.append(certificate.className);
    if (!issuer.isEmpty())
        centred(painter, band(82, 6), issuer.join(QStringLiteral("　")), 4 * u, false, Qt::black);
    centred(painter, band(89, 5), QStringLiteral("タイピング練習 きばりん"), 3.2 * u, false, kInk);
}

QByteArray pdf(const Certificate& certificate, const QPageSize& pageSize)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer sends its output through buffer into bytes, so the inner block ends its life
        // before bytes is returned and while buffer still exists.
        QPdfWriter writer(&buffer);
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Landscape, QMarginsF(12, 12, 12, 12),
                                         QPageLayout::Millimeter));
        // Has to be set before paint() opens its painter; it changes the fineness of the output,
        // not the layout, which is in points.
        writer.setResolution(300);
        writer.setTitle(certificate.title);
        writer.setCreator(QStringLiteral("Kibarin"));
        paint(writer, certificate);
    }
    return bytes;
}

} // namespace CertificatePages
