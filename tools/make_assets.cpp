// Draws the program's pictures into a folder (the repository's assets/ by default):
//     make_assets [output folder]
// The pictures are committed; run this again only to change them. Needs the IPAGothic font.

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QString>

#include <cstdio>

namespace {

const QColor kBlack{0x00, 0x00, 0x00};
const QColor kWhite{0xFF, 0xFF, 0xFF};
const QColor kGreen{0x00, 0xFF, 0x00};
const QColor kYellow{0xFF, 0xFF, 0x00};
const QColor kLightGrey{0xC0, 0xC0, 0xC0};
const QColor kDarkGrey{0x80, 0x80, 0x80};
const QColor kNavy{0x00, 0x00, 0x80};
const QColor kTeal{0x00, 0x80, 0x80};
const QColor kCyan{0x00, 0xFF, 0xFF};

constexpr int kTile = 32;
constexpr int kTilesPerRow = 17;
constexpr int kLitOffset = 96;
const QString kKeys = QStringLiteral("1234567890-^\\QWERTYUIOP@[ASDFGHJKL;:]ZXCVBNM,./");

QFont gothic(int pixelSize, bool antialiased, bool bold = false)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(antialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// A one-pixel outline through pixel centres, so that a rectangle from (l, t) to (r, b) sets
// exactly its edge pixels.
void outline(QPainter& painter, const QPolygon& polygon, const QColor& colour)
{
    painter.setPen(QPen(colour, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(polygon);
}

QPolygon cutSquare(int left, int top, int right, int bottom, int cut)
{
    return QPolygon({QPoint(left + cut, top), QPoint(right - cut, top), QPoint(right, top + cut),
                     QPoint(right, bottom - cut), QPoint(right - cut, bottom), QPoint(left + cut, bottom),
                     QPoint(left, bottom - cut), QPoint(left, top + cut)});
}

QPolygon square(int left, int top, int right, int bottom)
{
    return QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(left, bottom)});
}

// Where the legend sits: the top face of the cap.
const QRect kFace{6, 4, 20, 20};
const QRect kLitSquare{8, 6, 16, 16};
constexpr int kLegendPixels = 16;
constexpr int kInkThreshold = 110;

// One key cap with its top-left pixel at origin: the base, an outer square with cut corners,
// and the top face, an inner square set a little towards the top.
void drawCap(QPainter& painter, QPoint origin, const QColor& outlineColour)
{
    painter.save();
    painter.translate(origin);
    outline(painter, cutSquare(1, 1, 30, 30, 3), outlineColour);
    outline(painter, square(kFace.left(), kFace.top(), kFace.right(), kFace.bottom()), outlineColour);
    painter.restore();
}

// The legend is drawn smooth into a mask and then cut at half coverage, so its strokes keep their
// shape in two colours.
QImage legendMask(const QString& legend, QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(gothic(kLegendPixels, true, true));
    painter.setPen(kWhite);
    // Centred by line height the capitals sit high; one pixel down centres them on the face.
    painter.drawText(QRect(QPoint(0, 1), size), Qt::AlignCenter, legend);
    return mask;
}

void drawLegend(QPainter& painter, QPoint origin, const QString& legend, bool lit)
{
    if (lit)
        painter.fillRect(kLitSquare.translated(origin), kYellow);
    const QRect area = kFace.adjusted(1, 1, -1, -1);
    const QImage mask = legendMask(legend, area.size());
    painter.setPen(lit ? kBlack : kWhite);
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (mask.pixelColor(x, y).value() >= kInkThreshold)
                painter.drawPoint(origin + area.topLeft() + QPoint(x, y));
        }
    }
}

QColor outlineOf(QChar key)
{
    if (QStringLiteral("ASDKL;").contains(key))
        return kGreen;
    if (key == u'F' || key == u'J')
        return kYellow;
    return kWhite;
}

QPoint tileOrigin(int tile, bool lit)
{
    return {((tile - 1) % kTilesPerRow) * kTile,
            ((tile - 1) / kTilesPerRow) * kTile + (lit ? kLitOffset : 0)};
}

QImage keySheet()
{
    QImage sheet(640, 400, QImage::Format_RGB32);
    sheet.fill(kWhite);
    QPainter painter(&sheet);
    for (bool lit : {false, true}) {
        for (int tile = 1; tile <= 51; ++tile)
            painter.fillRect(QRect(tileOrigin(tile, lit), QSize(kTile, kTile)), kBlack);
        for (int tile = 1; tile <= 47; ++tile) {
            const QChar key = kKeys.at(tile - 1);
            drawCap(painter, tileOrigin(tile, lit), outlineOf(key));
            drawLegend(painter, tileOrigin(tile, lit), tile == 13 ? QStringLiteral("¥") : QString(key), lit);
        }
        drawCap(painter, tileOrigin(48, lit), kWhite);
    }
    return sheet;
}

// White where a smooth drawing covers a pixel well, black elsewhere: the curves stay round and
// symmetric without grey edges.
QImage inTwoColours(const QImage& image)
{
    QImage result(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            result.setPixel(x, y, qGray(image.pixel(x, y)) >= 100 ? kWhite.rgb() : kBlack.rgb());
    }
    return result;
}

// A finger seen from above: two sides and a rounded tip, open at the bottom where the hand goes
// on, with the creases of its joints.
QImage finger(int height, bool lit)
{
    QImage image(kTile, height, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double left = 8.5;
    const double right = 23.5;
    const double tipTop = 2.5;
    const double width = right - left;
    QPainterPath outline;
    outline.moveTo(left, height);
    outline.lineTo(left, tipTop + width / 2);
    outline.arcTo(QRectF(left, tipTop, width, width), 180, -180);
    outline.lineTo(right, height);
    painter.setPen(QPen(kWhite, 1.2));
    painter.drawPath(outline);
    for (double crease = tipTop + 20; crease < height - 6; crease += 24)
        painter.drawLine(QPointF(left + 4, crease), QPointF(right - 4, crease));
    if (lit) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(kWhite);
        painter.drawEllipse(QPointF((left + right) / 2, tipTop + width / 2), 4.5, 4.5);
    }
    painter.end();
    return inTwoColours(image);
}

// The thumb, seen from above: a wide, low arch with the line of its nail.
QImage thumb()
{
    QImage image(kTile, kTile, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outline;
    outline.moveTo(3.5, kTile);
    outline.lineTo(3.5, 22);
    outline.arcTo(QRectF(3.5, 6.5, 25, 31), 180, -180);
    outline.lineTo(28.5, kTile);
    painter.setPen(QPen(kWhite, 1.2));
    painter.drawPath(outline);
    QPainterPath nail;
    nail.moveTo(10.5, 22);
    nail.arcTo(QRectF(10.5, 11.5, 11, 14), 180, -180);
    painter.drawPath(nail);
    painter.end();
    return inTwoColours(image);
}

QImage logo()
{
    QImage image(300, 100, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // The name as a row of key caps seen a little from the front: a base with its lower lip and a
    // lighter top face carrying the letter. The first cap is yellow like the home keys' guides.
    const QString name = QStringLiteral("Kibarin");
    const double pitch = 41;
    const double capWidth = 39;
    const double capHeight = 52;
    const double left = (300 - (pitch * (name.size() - 1) + capWidth)) / 2;
    const double top = (100 - capHeight) / 2;
    for (int i = 0; i < name.size(); ++i) {
        const bool first = i == 0;
        const QColor edge = first ? kYellow : kWhite;
        const QRectF cap(left + i * pitch + 0.5, top + 0.5, capWidth - 1, capHeight - 1);
        QLinearGradient base(cap.topLeft(), cap.bottomLeft());
        base.setColorAt(0, QColor(0x50, 0x50, 0x50));
        base.setColorAt(1, QColor(0x18, 0x18, 0x18));
        painter.setPen(QPen(edge, 1.5));
        painter.setBrush(base);
        painter.drawRoundedRect(cap, 5, 5);

        const QRectF face = cap.adjusted(4, 3, -4, -10);
        QLinearGradient shine(face.topLeft(), face.bottomLeft());
        shine.setColorAt(0, first ? QColor(0x60, 0x60, 0x00) : QColor(0x48, 0x48, 0x58));
        shine.setColorAt(1, first ? QColor(0x30, 0x30, 0x00) : QColor(0x20, 0x20, 0x28));
        painter.setPen(QPen(edge, 1));
        painter.setBrush(shine);
        painter.drawRoundedRect(face, 3, 3);

        painter.setPen(edge);
        painter.setFont(gothic(32, true, true));
        painter.drawText(face.translated(0, 1), Qt::AlignCenter, name.mid(i, 1));
    }
    return image;
}

QImage banner()
{
    QImage image(350, 40, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    const QString text = QStringLiteral("タッチタイピング練習");
    const QFont font = gothic(22, true, true);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int textLeft = (350 - textWidth) / 2;

    // A thin rule above and below, and small keys running out towards both ends, each key whole.
    painter.fillRect(QRect(0, 2, 350, 1), kTeal);
    painter.fillRect(QRect(0, 37, 350, 1), kTeal);
    const int keyPitch = 14;
    for (int side = 0; side < 2; ++side) {
        for (int n = 0;; ++n) {
            const int x =
                side == 0 ? textLeft - 10 - keyPitch * (n + 1) : textLeft + textWidth + 10 + keyPitch * n;
            if (x < 2 || x + 11 > 347)
                break;
            const QColor colour = n % 4 == 1 ? kGreen : kDarkGrey;
            outline(painter, cutSquare(x, 13, x + 11, 24, 1), colour);
            outline(painter, square(x + 3, 15, x + 8, 20), colour);
        }
    }
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font);
    painter.setPen(kYellow);
    painter.drawText(QRect(textLeft, 0, textWidth, 40), Qt::AlignCenter, text);
    return image;
}

// A key cap in the sixteen colours of a desktop icon, on a transparent ground: a grey base whose
// front shows below a lighter top face, lit from the top left.
QImage icon()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QPolygon base = cutSquare(1, 2, 30, 30, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kDarkGrey);
    painter.drawPolygon(base);
    outline(painter, base, kBlack);
    painter.fillRect(QRect(5, 4, 22, 20), kLightGrey);
    painter.fillRect(QRect(5, 4, 22, 1), kWhite);
    painter.fillRect(QRect(5, 4, 1, 20), kWhite);
    painter.fillRect(QRect(5, 24, 22, 1), kBlack);
    painter.fillRect(QRect(27, 4, 1, 21), kBlack);
    painter.fillRect(QRect(2, 4, 1, 24), kLightGrey); // light on the base's left side
    painter.setFont(gothic(17, false, true));
    painter.setPen(kNavy);
    painter.drawText(QRect(6, 5, 21, 19), Qt::AlignCenter, QStringLiteral("K"));
    return image;
}

// The sixteen colours of a plain desktop display; smoothed edges fall onto the nearest of them.
QImage inSixteenColours(const QImage& image)
{
    const QList<QRgb> colours{0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                              0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                              0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    return image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither | Qt::AvoidDither);
}

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const QFontInfo font(gothic(14, false));
    if (font.family() != QStringLiteral("IPAGothic")) {
        std::fprintf(stderr, "make_assets: the IPAGothic font is missing (found %s)\n",
                     qPrintable(font.family()));
        return 1;
    }

    const QStringList arguments = app.arguments();
    const QDir folder(arguments.size() > 1 ? arguments.at(1) : QStringLiteral(KIBARIN_ASSETS_DIR));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(folder.path()));
        return 1;
    }

    const bool ok =
        save(inSixteenColours(keySheet()), folder, QStringLiteral("keysheet.png")) &&
        save(inSixteenColours(finger(32, false)), folder, QStringLiteral("finger_short.png")) &&
        save(inSixteenColours(finger(32, true)), folder, QStringLiteral("finger_short_lit.png")) &&
        save(inSixteenColours(finger(64, false)), folder, QStringLiteral("finger_tall.png")) &&
        save(inSixteenColours(finger(64, true)), folder, QStringLiteral("finger_tall_lit.png")) &&
        save(inSixteenColours(thumb()), folder, QStringLiteral("thumb.png")) &&
        save(logo(), folder, QStringLiteral("logo.png")) &&
        save(banner(), folder, QStringLiteral("banner.png")) &&
        save(icon(), folder, QStringLiteral("icon.png"));
    return ok ? 0 : 1;
}
