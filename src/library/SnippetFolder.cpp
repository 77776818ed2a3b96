#include "SnippetFolder.h"

#include "core/Files.h"
#include "core/Settings.h"

#include <QDir>

namespace zv::SnippetFolder {

namespace {
// An empty setting counts as none: the standard folder serves.
std::optional<QString> stored(const DefaultsMap& values)
{
    const std::optional<QString> stored = settings::zivadariFolder.stored(values);
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return normalized(*stored);
}
} // namespace

QString current(const DefaultsMap& values)
{
    const QString folder = stored(values).value_or(standard());
    return normalized(folder).value_or(folder);
}

QString standard()
{
    return files::appDataDir();
}

bool isCustom(const QString& folder)
{
    return normalized(folder) != normalized(standard());
}

std::optional<QString> normalized(const QString& folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    return QDir::cleanPath(QDir(folder).absolutePath());
}

QString target(const std::optional<QString>& folder)
{
    return normalized(folder.value_or(standard())).value_or(standard());
}

void remember(Defaults& defaults, const std::optional<QString>& chosen)
{
    if (chosen)
        settings::zivadariFolder.write(defaults, *chosen);
    else
        settings::zivadariFolder.remove(defaults);
}

QString libraryPath(const QString& folder)
{
    return QDir(folder).filePath(libraryFileName);
}

} // namespace zv::SnippetFolder
