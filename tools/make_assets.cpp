// Draws the program's pictures, each at its own size and at double size ("<name>@2x.png") for
// screens of a higher pixel ratio, and the desktop icons (hicolor sizes and a scalable SVG):
//     make_assets [pictures folder] [icons folder]
// (the repository's assets/ and dist/icons/ by default). The pictures are committed; run this again
// only to change them. Needs the IPAGothic font.

#include <QDir>
#include <QFile>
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
// exactly its edge pixels. At scale 2 each of those pixels is a 2 x 2 block: the pen is two
// pixels wide and runs between the block's two rows or columns.
void outline(QPainter& painter, const QPolygon& polygon, const QColor& colour, int scale = 1)
{
    painter.setPen(QPen(colour, scale, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    if (scale == 1) {
        painter.drawPolygon(polygon);
        return;
    }
    QPolygon scaled;
    for (const QPoint& point : polygon)
        scaled.append(point * scale + QPoint(scale / 2, scale / 2));
    painter.drawPolygon(scaled);
}

QRect scaled(const QRect& rect, int scale)
{
    return {rect.topLeft() * scale, rect.size() * scale};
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
void drawCap(QPainter& painter, QPoint origin, const QColor& outlineColour, int scale)
{
    painter.save();
    painter.translate(origin * scale);
    outline(painter, cutSquare(1, 1, 30, 30, 3), outlineColour, scale);
    outline(painter, square(kFace.left(), kFace.top(), kFace.right(), kFace.bottom()), outlineColour, scale);
    painter.restore();
}

// W and M in the bold face are four slanted strokes each and, cut to two colours at this size,
// look nearly the same. They are drawn as strokes of their own: W's sides slant in to the foot
// and its middle rises only half way, M's sides stand upright and its middle falls from the top.
QPainterPath wideLetter(QChar letter)
{
    QPainterPath path;
    if (letter == u'W') {
        path.moveTo(3.8, 2.0);
        path.lineTo(6.4, 13.4);
        path.lineTo(9.0, 7.0);
        path.lineTo(11.6, 13.4);
        path.lineTo(14.2, 2.0);
    } else {
        path.moveTo(4.5, 14.0);
        path.lineTo(4.5, 2.4);
        path.lineTo(9.0, 9.5);
        path.lineTo(13.5, 2.4);
        path.lineTo(13.5, 14.0);
    }
    return path;
}

// The legend is drawn smooth into a mask and then cut at half coverage, so its strokes keep their
// shape in two colours. size is the legend area at the picture's own size.
QImage legendMask(const QString& legend, QSize size, int scale)
{
    QImage mask(size * scale, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    if (legend == QStringLiteral("W") || legend == QStringLiteral("M")) {
        painter.scale(scale, scale);
        painter.setPen(QPen(kWhite, 2.0, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter.drawPath(wideLetter(legend.at(0)));
        return mask;
    }
    // The voiced and semi-voiced marks sit in a corner of the font's square and would come out
    // as a few pixels there: drawn as strokes of their own, large and in the middle of the face.
    if (legend == QStringLiteral("゛") || legend == QStringLiteral("゜")) {
        painter.scale(scale, scale);
        painter.setPen(QPen(kWhite, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (legend == QStringLiteral("゛")) {
            painter.drawLine(QPointF(5.5, 4.0), QPointF(7.5, 10.0));
            painter.drawLine(QPointF(10.5, 4.0), QPointF(12.5, 10.0));
        } else {
            painter.drawEllipse(QPointF(9.0, 8.5), 4.0, 4.0);
        }
        return mask;
    }
    painter.setFont(gothic(kLegendPixels * scale, true, true));
    painter.setPen(kWhite);
    // Centred by line height the capitals sit high; one pixel down centres them on the face.
    painter.drawText(QRect(QPoint(0, scale), size * scale), Qt::AlignCenter, legend);
    return mask;
}

void drawLegend(QPainter& painter, QPoint origin, const QString& legend, bool lit, int scale)
{
    if (lit)
        painter.fillRect(scaled(kLitSquare.translated(origin), scale), kYellow);
    const QRect area = kFace.adjusted(1, 1, -1, -1);
    const QImage mask = legendMask(legend, area.size(), scale);
    const QPoint corner = (origin + area.topLeft()) * scale;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            if (mask.pixelColor(x, y).value() >= kInkThreshold)
                painter.fillRect(QRect(corner + QPoint(x, y), QSize(1, 1)), lit ? kBlack : kWhite);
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

QImage keySheet(int scale)
{
    QImage sheet(QSize(640, 400) * scale, QImage::Format_RGB32);
    sheet.fill(kWhite);
    QPainter painter(&sheet);
    for (bool lit : {false, true}) {
        for (int tile = 1; tile <= 51; ++tile)
            painter.fillRect(scaled(QRect(tileOrigin(tile, lit), QSize(kTile, kTile)), scale), kBlack);
        for (int tile = 1; tile <= 47; ++tile) {
            const QChar key = kKeys.at(tile - 1);
            drawCap(painter, tileOrigin(tile, lit), outlineOf(key), scale);
            drawLegend(painter, tileOrigin(tile, lit), tile == 13 ? QStringLiteral("¥") : QString(key), lit,
                       scale);
        }
        drawCap(painter, tileOrigin(48, lit), kWhite, scale);
    }
    return sheet;
}

// The JIS kana legends of the 48 key boxes in key order, the ろ key last.
const QString kKanaKeys = QStringLiteral("ぬふあうえおやゆよわほへー"
                                         "たていすかんなにらせ゛゜"
                                         "ちとしはきくまのりれけむ"
                                         "つさそひこみもねるめろ");

// The tile sheet of かな input: the same caps and outlines, each key with its kana, the ろ key too
// (lit as well, since there it is a key to type).
QImage kanaKeySheet(int scale)
{
    QImage sheet(QSize(640, 400) * scale, QImage::Format_RGB32);
    sheet.fill(kWhite);
    QPainter painter(&sheet);
    for (bool lit : {false, true}) {
        for (int tile = 1; tile <= 51; ++tile)
            painter.fillRect(scaled(QRect(tileOrigin(tile, lit), QSize(kTile, kTile)), scale), kBlack);
        for (int tile = 1; tile <= 48; ++tile) {
            const QChar key = tile <= 47 ? kKeys.at(tile - 1) : QChar(u'_');
            drawCap(painter, tileOrigin(tile, lit), outlineOf(key), scale);
            drawLegend(painter, tileOrigin(tile, lit), QString(kKanaKeys.at(tile - 1)), lit, scale);
        }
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
QImage finger(int height, bool lit, int scale)
{
    QImage image(QSize(kTile, height) * scale, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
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
QImage thumb(int scale)
{
    QImage image(QSize(kTile, kTile) * scale, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(scale, scale);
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

QImage logo(int scale)
{
    QImage image(QSize(300, 100) * scale, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(scale, scale);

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

QImage banner(int scale)
{
    QImage image(QSize(350, 40) * scale, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    const QString text = QStringLiteral("タッチタイピング練習");
    const QFont font = gothic(22, true, true);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int textLeft = (350 - textWidth) / 2;

    // A thin rule above and below, and small keys running out towards both ends, each key whole.
    painter.fillRect(scaled(QRect(0, 2, 350, 1), scale), kTeal);
    painter.fillRect(scaled(QRect(0, 37, 350, 1), scale), kTeal);
    const int keyPitch = 14;
    for (int side = 0; side < 2; ++side) {
        for (int n = 0;; ++n) {
            const int x =
                side == 0 ? textLeft - 10 - keyPitch * (n + 1) : textLeft + textWidth + 10 + keyPitch * n;
            if (x < 2 || x + 11 > 347)
                break;
            const QColor colour = n % 4 == 1 ? kGreen : kDarkGrey;
            outline(painter, cutSquare(x, 13, x + 11, 24, 1), colour, scale);
            outline(painter, square(x + 3, 15, x + 8, 20), colour, scale);
        }
    }
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(kYellow);
    painter.drawText(QRect(textLeft, 0, textWidth, 40), Qt::AlignCenter, text);
    return image;
}

// A key cap in the sixteen colours of a desktop icon, on a transparent ground: a grey base whose
// front shows below a lighter top face, lit from the top left. Drawn pixel by pixel at 32 x 32.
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

// The same icon as filled shapes on a 32-unit square, for every other size and the SVG file.
struct IconShape
{
    QPainterPath path;
    QColor colour;
};

QPainterPath rectPath(const QRectF& rect)
{
    QPainterPath path;
    path.addRect(rect);
    return path;
}

QPainterPath cutRectPath(const QRectF& rect, double cut)
{
    QPainterPath path;
    path.addPolygon(QPolygonF({rect.topLeft() + QPointF(cut, 0), rect.topRight() - QPointF(cut, 0),
                               rect.topRight() + QPointF(0, cut), rect.bottomRight() - QPointF(0, cut),
                               rect.bottomRight() - QPointF(cut, 0), rect.bottomLeft() + QPointF(cut, 0),
                               rect.bottomLeft() - QPointF(0, cut), rect.topLeft() + QPointF(0, cut)}));
    path.closeSubpath();
    return path;
}

QList<IconShape> iconShapes()
{
    QList<IconShape> shapes{
        {cutRectPath(QRectF(1, 2, 30, 29), 2.5), kBlack}, {cutRectPath(QRectF(2, 3, 28, 27), 2), kDarkGrey},
        {rectPath(QRectF(2, 4, 1, 24)), kLightGrey},      {rectPath(QRectF(5, 4, 22, 20)), kLightGrey},
        {rectPath(QRectF(5, 4, 22, 1)), kWhite},          {rectPath(QRectF(5, 4, 1, 20)), kWhite},
        {rectPath(QRectF(5, 24, 22, 1)), kBlack},         {rectPath(QRectF(27, 4, 1, 21)), kBlack},
    };
    // The letter centred in its box as drawText centres it: by its advance and the line height.
    const QFont font = gothic(17, true, true);
    const QFontMetricsF metrics(font);
    const QRectF box(6, 5, 21, 19);
    const QString letter = QStringLiteral("K");
    const QPointF baseline(box.left() + (box.width() - metrics.horizontalAdvance(letter)) / 2,
                           box.top() + (box.height() - metrics.height()) / 2 + metrics.ascent());
    QPainterPath glyph;
    glyph.addText(baseline, font, letter);
    shapes.append({glyph, kNavy});
    return shapes;
}

QImage iconAt(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    for (const IconShape& shape : iconShapes())
        painter.fillPath(shape.path, shape.colour);
    return image;
}

QString svgPathData(const QPainterPath& path)
{
    QString data;
    const auto number = [](double value) { return QString::number(value, 'g', 6); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        if (element.isMoveTo()) {
            data += QStringLiteral("M%1 %2").arg(number(element.x), number(element.y));
        } else if (element.isLineTo()) {
            data += QStringLiteral("L%1 %2").arg(number(element.x), number(element.y));
        } else if (element.isCurveTo() && i + 2 < path.elementCount()) {
            const QPainterPath::Element second = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                        .arg(number(element.x), number(element.y), number(second.x), number(second.y),
                             number(end.x), number(end.y));
            i += 2;
        }
    }
    return data + u'Z';
}

QByteArray iconSvg()
{
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" "
                                 "viewBox=\"0 0 32 32\">\n");
    for (const IconShape& shape : iconShapes()) {
        svg += QStringLiteral("  <path fill=\"%1\" fill-rule=\"nonzero\" d=\"%2\"/>\n")
                   .arg(shape.colour.name(), svgPathData(shape.path));
    }
    svg += QStringLiteral("</svg>\n");
    return svg.toUtf8();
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

bool saveText(const QByteArray& text, const QDir& folder, const QString& name)
{
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) {
        std::fprintf(stderr, "make_assets: cannot write %s\n", qPrintable(file.fileName()));
        return false;
    }
    std::printf("%s\n", qPrintable(file.fileName()));
    return true;
}

bool makeFolder(const QDir& folder)
{
    if (folder.exists() || QDir().mkpath(folder.path()))
        return true;
    std::fprintf(stderr, "make_assets: cannot create %s\n", qPrintable(folder.path()));
    return false;
}

// The pictures at one scale: 1 for the plain files, 2 for the "@2x" copies.
bool savePictures(const QDir& folder, int scale)
{
    const QString suffix = scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png");
    const auto name = [&suffix](const char* base) { return QString::fromLatin1(base) + suffix; };
    return save(inSixteenColours(keySheet(scale)), folder, name("keysheet")) &&
           save(inSixteenColours(kanaKeySheet(scale)), folder, name("keysheet_kana")) &&
           save(inSixteenColours(finger(32, false, scale)), folder, name("finger_short")) &&
           save(inSixteenColours(finger(32, true, scale)), folder, name("finger_short_lit")) &&
           save(inSixteenColours(finger(64, false, scale)), folder, name("finger_tall")) &&
           save(inSixteenColours(finger(64, true, scale)), folder, name("finger_tall_lit")) &&
           save(inSixteenColours(thumb(scale)), folder, name("thumb")) &&
           save(logo(scale), folder, name("logo")) && save(banner(scale), folder, name("banner")) &&
           save(scale == 1 ? icon() : iconAt(32 * scale), folder, name("icon"));
}

// The desktop's icon theme sizes; 32 is the window icon itself.
bool saveDesktopIcons(const QDir& folder)
{
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        if (!save(size == 32 ? icon() : iconAt(size), folder, QStringLiteral("kibarin-%1.png").arg(size)))
            return false;
    }
    return saveText(iconSvg(), folder, QStringLiteral("kibarin.svg"));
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
    const QDir pictures(arguments.size() > 1 ? arguments.at(1) : QStringLiteral(KIBARIN_ASSETS_DIR));
    const QDir icons(arguments.size() > 2 ? arguments.at(2) : QStringLiteral(KIBARIN_ICONS_DIR));
    const bool ok = makeFolder(pictures) && makeFolder(icons) && savePictures(pictures, 1) &&
                    savePictures(pictures, 2) && saveDesktopIcons(icons);
    return ok ? 0 : 1;
}
