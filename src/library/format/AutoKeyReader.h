#pragma once

#include "PeerSnippets.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Reading AutoKey's data folder: each phrase is "<name>.txt" with a hidden ".<name>.json" beside it that holds its
// description, its abbreviations and its options; each folder (".folder.json") becomes a group. The phrase macros
// that have an equal here (the caret, a date in a format) are turned into placeholders; the others (scripts,
// commands, files, choices...), hot keys and window filters are kept as plain text and noted. Scripts are noted and
// not taken.
namespace zv::AutoKeyReader {

// One phrase from its hidden JSON file and its text; `fileName` (without ".txt") names it when its JSON has no
// description. Fails when the JSON is no phrase's.
Result<PeerSnippets> readPhrase(const QByteArray& json, const QString& text, const QString& fileName,
                                const QString& group);

// Every phrase in the data folder and its folders. The first file that fails makes the whole folder fail.
Result<PeerSnippets> readFolder(const QString& dataFolder);

// The data folder a chosen file belongs to: a phrase's text or hidden JSON file, walked up past the folders that
// AutoKey describes. None for any other file.
std::optional<QString> dataFolderOf(const QString& path);

} // namespace zv::AutoKeyReader
