/*
 * Works out the folders afresh on each call: the one named by the environment variable, or else
 * the platform's standard location.
 */
#include "Platform/DataDirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace DataDirectory {

QString chosen()
{
    const QString value = qEnvironmentVariable(kVariable);
    if (value.isEmpty())
        return QString();
    // A relative path is resolved against the current working directory.
    return QDir::cleanPath(QDir(value).absolutePath());
}

QString stores()
{
    const QString folder = chosen();
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder;
}

QString preferences()
{
    const QString folder = chosen();
    return folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) : folder;
}

} // namespace DataDirectory
