#pragma once

#include <QString>

// The names of the snippet file's members and the version of its format: what its reader and its writer share.
namespace zv::snippet_file {

inline const QString kVersion = QStringLiteral("version");
inline const QString kGroups = QStringLiteral("groups");
inline const QString kSnippets = QStringLiteral("zivadari");
inline const QString kDeleted = QStringLiteral("deleted");
inline const QString kId = QStringLiteral("id");
inline const QString kName = QStringLiteral("name");
inline const QString kAbbreviation = QStringLiteral("abbreviation");
inline const QString kText = QStringLiteral("text");
inline const QString kGroup = QStringLiteral("group");
inline const QString kCreated = QStringLiteral("created");
inline const QString kModified = QStringLiteral("modified");
inline const QString kRich = QStringLiteral("rich");
constexpr int formatVersion = 1;

} // namespace zv::snippet_file
