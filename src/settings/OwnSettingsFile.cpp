/*
 * Judges a file by the status of one capped FileReader read and drops the bytes; only canWrite
 * also accepts Missing.
 */
#include "settings/OwnSettingsFile.h"

#include "settings/FileReader.h"

namespace OwnSettingsFile {

bool canRead(const QString& path)
{
    return FileReader::read(path, kLimit).status == FileReader::Status::Ok;
}

bool canWrite(const QString& path)
{
    const FileReader::Status status = FileReader::read(path, kLimit).status;
    return status == FileReader::Status::Ok || status == FileReader::Status::Missing;
}

} // namespace OwnSettingsFile
