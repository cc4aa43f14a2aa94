#pragma once

#include <QString>
#include <QStringList>

// The system-wide configuration folders an administrator puts the program's shared files in.
namespace SystemConfig {

// The paths of a file in each of the folders $XDG_CONFIG_DIRS lists (/etc/xdg when it lists
// none), most important first: the folder's kibarin/ followed by fileName.
QStringList paths(const QString& fileName);

} // namespace SystemConfig
