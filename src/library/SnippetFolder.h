#pragma once

#include "core/Defaults.h"

#include <QString>

#include <optional>

namespace zv {

// Which folder holds zivadari.json: the one the user chose under "zivadariFolder", or the standard one. The store
// asks at start-up and when the user changes the folder; the early reading of the file asks before the defaults
// are loaded, with the values of the settings file, and must find the same folder.
namespace SnippetFolder {

inline const QString libraryFileName = QStringLiteral("zivadari.json");

// The folder that holds the snippets for these defaults: the chosen one, else the standard one; absolute and clean.
QString current(const DefaultsMap& values);
// The folder when none is chosen: the program's data folder.
QString standard();
bool isCustom(const QString& folder);
// `folder` absolute and clean; nothing for an empty one.
std::optional<QString> normalized(const QString& folder);
// The folder a change to `folder` leads to (nothing: back to the standard one), absolute and clean.
QString target(const std::optional<QString>& folder);
// Remembers the folder the user chose; nothing forgets the choice, and the standard folder serves again.
void remember(Defaults& defaults, const std::optional<QString>& chosen);
QString libraryPath(const QString& folder);

} // namespace SnippetFolder

} // namespace zv
