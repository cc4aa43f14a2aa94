/*
 * Loads the practice pictures once, at construction, and hands them out as images, pixmaps or the
 * window icon. One table gives the name and required size of each picture, and its index ties
 * together the enum value, the file and the loaded image. Pictures that fail to load or have the
 * wrong size are listed as missing.
 */
#include "practice/AssetImages.h"

#include "look/PictureFile.h"

namespace {

struct AssetFile
{
    const char16_t* name;
    QSize size;
};

// Element i belongs to the Asset whose value is i, so the order here must follow the enum; a
// swapped pair would load under each other's names.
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

} // namespace

AssetImages::AssetImages(const QString& appDir)
{
    for (size_t i = 0; i < kFiles.size(); ++i) {
        const auto asset = static_cast<Asset>(i);
        // "assets/" is joined on directly, so appDir has to end with a slash.
        const QImage image = PictureFile::read(appDir + QStringLiteral("assets/") + fileName(asset));
        // A picture of another size would put the tiles and fingers out of place; it counts as missing.
        if (image.isNull() || image.size() != kFiles[i].size) {
            // The slot keeps its default null image, which image() later returns for this asset.
            m_missing.append(fileName(asset));
            continue;
        }
        // One pixel format for all pictures, so every copy is a plain pixel copy. The icon keeps
        // its transparent ground.
        m_images[i] = image.convertToFormat(asset == Asset::Icon ? QImage::Format_ARGB32_Premultiplied
                                                                 : QImage::Format_RGB32);
    }
}

// The reference points into this object and must not outlive it.
const QImage& AssetImages::image(Asset asset) const
{
    return m_images[indexOf(asset)];
}

const QImage& AssetImages::source(ImageSource source) const
{
    switch (source) {
    case ImageSource::TileSheet:
        return image(Asset::TileSheet);
    case ImageSource::ShortFinger:
        return image(Asset::ShortFinger);
    case ImageSource::ShortFingerLit:
        return image(Asset::ShortFingerLit);
    case ImageSource::TallFinger:
        return image(Asset::TallFinger);
    case ImageSource::TallFingerLit:
        return image(Asset::TallFingerLit);
    case ImageSource::Thumb:
        return image(Asset::Thumb);
    }
    // Reached only by a value outside the enum, since each source returns above; it keeps every
    // path returning a valid reference.
    return image(Asset::TileSheet);
}

QPixmap AssetImages::pixmap(Asset asset) const
{
    return QPixmap::fromImage(image(asset));
}

QIcon AssetImages::windowIcon() const
{
    return QIcon(pixmap(Asset::Icon));
}

QString AssetImages::fileName(Asset asset)
{
    return QString::fromUtf16(kFiles[indexOf(asset)].name);
}

QSize AssetImages::expectedSize(Asset asset)
{
    return kFiles[indexOf(asset)].size;
}
