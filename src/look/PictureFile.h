#pragma once

#include <QImage>
#include <QString>

namespace PictureFile {

// The picture in the file, or a null image when the file is missing, not a regular file, larger
// than a picture of the program can be, or not a picture. Read through FileReader, so a pipe or a
// device in a picture's place never holds up a window.
QImage read(const QString& path);

} // namespace PictureFile
