#pragma once

#include <QByteArray>
#include <QString>

namespace zv::files {

// Writes the whole file or nothing: creates the folder with its parents, writes a temporary file beside the
// target and renames it over. On failure returns false and sets *error to a text for people.
bool writeAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// $XDG_DATA_HOME/Lumeno Zivadari (by default ~/.local/share/Lumeno Zivadari).
QString appDataDir();
// $XDG_CONFIG_HOME/Lumeno Zivadari.
QString appConfigDir();
// $XDG_CACHE_HOME/Lumeno Zivadari.
QString appCacheDir();

} // namespace zv::files
