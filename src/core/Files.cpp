#include "Files.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace zv::files {

namespace {
const QString appFolderName = QStringLiteral("Lumeno Zivadari");

QString underXdg(const char* variable, const char* fallback)
{
    QString base = qEnvironmentVariable(variable);
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QLatin1Char('/') + QLatin1String(fallback);
    return QDir::cleanPath(base + QLatin1Char('/') + appFolderName);
}
} // namespace

bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error)
            *error = QStringLiteral("Could not create the folder %1.").arg(folder);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QString appDataDir()
{
    return underXdg("XDG_DATA_HOME", ".local/share");
}
QString appConfigDir()
{
    return underXdg("XDG_CONFIG_HOME", ".config");
}
QString appCacheDir()
{
    return underXdg("XDG_CACHE_HOME", ".cache");
}

} // namespace zv::files
