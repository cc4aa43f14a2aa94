/*
 * Decodes the size-limited bytes of a file, judging the format by content, not name.
 */
#include "look/PictureFile.h"

#include "settings/FileReader.h"

namespace PictureFile {

QImage read(const QString& path)
{
    const FileReader::Result file = FileReader::read(path, FileReader::kPictureLimit);
    return file.ok() ? QImage::fromData(file.bytes) : QImage();
}

} // namespace PictureFile
