#include "look/AssetImages.h"

#include <QImageReader>

namespace {

struct AssetFile
{
    const char16_t* name;
    QSize size;
};

constexpr std::array<AssetFile, AssetImages::kAssetCount> kFiles{{
    {u"keysheet.png", {640, 400}},
    {u"finger_short.png", {32, 32}},
    {u"finger_short_lit.png", {32, 32}},
    {u"finger_tall.png", {32, 64}},
    {u"finger_tall_lit.png", {32, 64}},
    {u"thumb.png", {32, 32}},
    {u"logo.png", {300, 100}},
    {u"banner.png", {350, 40}},
    {u"icon.png", {32, 32}},
}};

size_t indexOf(AssetImages::Asset asset)
{
    return static_cast<size_t>(asset);
}

// The picture at path, of the given size, in the one pixel format all pictures share so that
// every copy is a plain pixel copy; the icon keeps its transparent ground. Null when the file is
// missing, unreadable or of another size (which would put the tiles and fingers out of place).
QImage readPicture(const QString& path, QSize size, AssetImages::Asset asset)
{
    QImageReader reader(path);
    QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return {};
    return image.convertToFormat(asset == AssetImages::Asset::Icon ? QImage::Format_ARGB32_Premultiplied
                                                                   : QImage::Format_RGB32);
}

} // namespace

AssetImages::AssetImages(const QString& appDir)
{
    const QString folder = appDir + QStringLiteral("assets/");
    for (size_t i = 0; i < kFiles.size(); ++i) {
        const auto asset = static_cast<Asset>(i);
        m_images[i] = readPicture(folder + fileName(asset), kFiles[i].size, asset);
        if (m_images[i].isNull())
            m_missing.append(fileName(asset));
        m_largeImages[i] = readPicture(folder + largeFileName(asset), kFiles[i].size * 2, asset);
        if (m_largeImages[i].isNull())
            m_missingLarge.append(largeFileName(asset));
        else
            m_largeImages[i].setDevicePixelRatio(2);
    }
}

const QImage& AssetImages::image(Asset asset) const
{
    return m_images[indexOf(asset)];
}

const QImage& AssetImages::image(Asset asset, qreal devicePixelRatio) const
{
    const QImage& large = m_largeImages[indexOf(asset)];
    return devicePixelRatio > 1 && !large.isNull() ? large : image(asset);
}

QPixmap AssetImages::pixmap(Asset asset, qreal devicePixelRatio) const
{
    return QPixmap::fromImage(image(asset, devicePixelRatio));
}

QIcon AssetImages::windowIcon() const
{
    QIcon icon(pixmap(Asset::Icon));
    if (!m_largeImages[indexOf(Asset::Icon)].isNull())
        icon.addPixmap(pixmap(Asset::Icon, 2));
    return icon;
}

QString AssetImages::fileName(Asset asset)
{
    return QString::fromUtf16(kFiles[indexOf(asset)].name);
}

QString AssetImages::largeFileName(Asset asset)
{
    QString name = fileName(asset);
    return name.insert(name.lastIndexOf(u'.'), QStringLiteral("@2x"));
}

QSize AssetImages::expectedSize(Asset asset)
{
    return kFiles[indexOf(asset)].size;
}
