/*
 * Loads pictures from the assets folder on first use and keeps them in a plain and a double-size
 * cache, both indexed by the Asset value. Images, pixmaps, the window icon and the two lists of
 * missing files all go through picture(), so each file is tried once per object, whether that
 * succeeds or not. kFiles gives the name and the size a file must have.
 */
#include "look/AssetImages.h"

#include "look/PictureFile.h"

namespace {

struct AssetFile
{
    const char16_t* name;
    QSize size;
};

// Rows stand in the order of AssetImages::Asset, since indexOf() turns the enum value straight
// into a row number. A new picture needs its enum value, its row at the same position and a higher
// kAssetCount.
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
    {u"keysheet_kana.png", {640, 400}},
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
    const QImage image = PictureFile::read(path);
    if (image.isNull() || image.size() != size)
        return {};
    return image.convertToFormat(asset == AssetImages::Asset::Icon ? QImage::Format_ARGB32_Premultiplied
                                                                   : QImage::Format_RGB32);
}

} // namespace

AssetImages::AssetImages(const QString& appDir) : m_folder(appDir + QStringLiteral("assets/")) {}

const QImage& AssetImages::picture(Asset asset, bool large) const
{
    const size_t i = indexOf(asset);
    Picture& slot = large ? m_largeImages[i] : m_images[i];
    if (!slot.read) {
        // Marked before the file is read, so a failure is remembered too: the slot keeps its null
        // image and later calls do not go to the disk again.
        slot.read = true;
        if (large) {
            // The file must be exactly twice the plain size, 1280 x 800 for the 640 x 400 key
            // sheet, or it counts as missing.
            slot.image = readPicture(m_folder + largeFileName(asset), kFiles[i].size * 2, asset);
            slot.image.setDevicePixelRatio(2);
        } else {
            slot.image = readPicture(m_folder + fileName(asset), kFiles[i].size, asset);
        }
    }
    return slot.image;
}

const QImage& AssetImages::image(Asset asset) const
{
    return picture(asset, false);
}

const QImage& AssetImages::image(Asset asset, qreal devicePixelRatio) const
{
    if (devicePixelRatio > 1) {
        const QImage& large = picture(asset, true);
        if (!large.isNull())
            return large;
    }
    return image(asset);
}

// Reads every plain picture not tried yet, so a first call may load them all; later calls only
// look at the slots.
QStringList AssetImages::missingFiles() const
{
    QStringList missing;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        const auto asset = static_cast<Asset>(i);
        if (picture(asset, false).isNull())
            missing.append(fileName(asset));
    }
    return missing;
}

QStringList AssetImages::missingLargeFiles() const
{
    QStringList missing;
    for (size_t i = 0; i < kFiles.size(); ++i) {
        const auto asset = static_cast<Asset>(i);
        if (picture(asset, true).isNull())
            missing.append(largeFileName(asset));
    }
    return missing;
}

QPixmap AssetImages::pixmap(Asset asset, qreal devicePixelRatio) const
{
    return QPixmap::fromImage(image(asset, devicePixelRatio));
}

QIcon AssetImages::windowIcon() const
{
    QIcon icon(pixmap(Asset::Icon));
    // Tested first because pixmap() at ratio 2 would fall back to the plain icon and add it a
    // second time.
    if (!picture(Asset::Icon, true).isNull())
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
