#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <array>

// The program's pictures, each read from AppDir + "assets/" when first asked for and then shared
// (QImage copies are cheap), so a window reads only the pictures it shows. Each picture has a double-size
// copy "<name>@2x.png" for screens of a device pixel ratio above 1; it carries a device pixel ratio of 2, so
// it draws at the size of the plain one. A picture that is missing or unreadable stays a null image, which
// draws nothing, and is named in missingFiles(); windows keep working without it. A missing double-size copy
// falls back to the plain picture and is named in missingLargeFiles().
class AssetImages
{
public:
    enum class Asset
    {
        TileSheet,      // keysheet.png, 640 x 400
        ShortFinger,    // finger_short.png, 32 x 32
        ShortFingerLit, // finger_short_lit.png, 32 x 32
        TallFinger,     // finger_tall.png, 32 x 64
        TallFingerLit,  // finger_tall_lit.png, 32 x 64
        Thumb,          // thumb.png, 32 x 32
        Logo,           // logo.png, 300 x 100
        Banner,         // banner.png, 350 x 40
        Icon,           // icon.png, 32 x 32
        KanaTileSheet,  // keysheet_kana.png, 640 x 400: the tile sheet with the JIS kana legends
    };
    static constexpr int kAssetCount = 10;

    // appDir ends in a path separator, as AppState::AppDir does.
    explicit AssetImages(const QString& appDir);

    const QImage& image(Asset asset) const;
    // The double-size copy where the screen has more than one device pixel per pixel and the
    // copy could be read, otherwise the plain picture. Its devicePixelRatio() says which it is.
    const QImage& image(Asset asset, qreal devicePixelRatio) const;
    QPixmap pixmap(Asset asset, qreal devicePixelRatio = 1) const;
    // Both sizes of the icon.
    QIcon windowIcon() const;

    static QString fileName(Asset asset);
    static QString largeFileName(Asset asset);
    static QSize expectedSize(Asset asset);

    // File names of the pictures that could not be read, or were not of their size.
    QStringList missingFiles() const;
    bool isComplete() const { return missingFiles().isEmpty(); }
    QStringList missingLargeFiles() const;

private:
    struct Picture
    {
        bool read = false;
        QImage image;
    };

    const QImage& picture(Asset asset, bool large) const;

    QString m_folder;
    mutable std::array<Picture, kAssetCount> m_images;
    mutable std::array<Picture, kAssetCount> m_largeImages;
};
