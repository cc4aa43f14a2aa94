/*
 * Builds candidate paths from the environment in listed order, without checking that any exists.
 */
#include "settings/SystemConfig.h"

#include <QDir>
#include <QProcessEnvironment>

namespace SystemConfig {

QStringList paths(const QString& fileName)
{
    QString folders = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CONFIG_DIRS"));
    // Unset and empty both arrive here as an empty string.
    if (folders.isEmpty())
        folders = QStringLiteral("/etc/xdg");
    QStringList paths;
    // Empty entries are dropped: "/a::/b" gives two paths.
    for (const QString& folder : folders.split(u':', Qt::SkipEmptyParts))
        paths.append(QDir(folder).filePath(QStringLiteral("kibarin/") + fileName));
    return paths;
}

} // namespace SystemConfig
