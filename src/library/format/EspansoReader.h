#pragma once

#include "PeerSnippets.h"

#include <QByteArray>
#include <QString>

// Reading the match files of espanso (YAML): a match's trigger or triggers, its replacement, its label, and the
// variables our placeholders stand for (a date in a format, the clipboard) and the caret mark "$|$". What has no
// equal here (shell commands, forms, regex triggers, pictures, the word and case options...) is kept as plain text
// and noted. Pure functions apart from readFolder, safe on any thread.
namespace zv::EspansoReader {

// The matches of one match file, in the group `group`. A file that is no YAML, or whose matches are not a list of
// matches each with a trigger and a replacement, fails with the line where it went wrong: nothing of it is taken.
Result<PeerSnippets> read(const QByteArray& yaml, const QString& group);

// Every match file (.yml, .yaml) in `folder` and below, in name order, each a group named after its file; the first
// file that fails makes the whole folder fail.
Result<PeerSnippets> readFolder(const QString& folder);

// Whether `path` names a match file by its extension.
bool isMatchFile(const QString& path);

} // namespace zv::EspansoReader
