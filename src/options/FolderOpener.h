#pragma once

#include <QString>

// Shows a folder in the desktop's file manager; the real one asks the desktop, tests keep the
// request.
class FolderOpener
{
public:
    virtual ~FolderOpener() = default;
    // False when the desktop could not open it.
    virtual bool openFolder(const QString& path) = 0;
};
