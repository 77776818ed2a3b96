#pragma once

#include "core/Result.h"

#include <QString>

#include <optional>
#include <vector>

namespace zv {

// A snippet as another text expander kept it, already in our placeholder language, before it joins a library.
struct PeerSnippet
{
    QString group; // the folder or file it came from; it becomes a group of that name
    QString name; // may be empty: then named after its text
    QString abbreviation; // may be empty
    QString text;

    friend bool operator==(const PeerSnippet& a, const PeerSnippet& b) = default;
};

// Something of a snippet that has no equal here: kept as plain text in it, or not taken at all.
struct PeerNote
{
    QString snippet; // its name or abbreviation, as the user knows it
    QString what; // e.g. "shell command", "form"

    friend bool operator==(const PeerNote& a, const PeerNote& b) = default;
};

struct PeerSnippets
{
    std::vector<PeerSnippet> snippets;
    std::vector<PeerNote> notes;
};

namespace PeerSnippetText {

// A strftime format ("%Y-%m-%d") as a Unicode date pattern ("yyyy-MM-dd"); none when it holds a conversion that
// has no equal, or when the pattern would be too long for a placeholder or hold a brace.
std::optional<QString> datePattern(const QString& strftime);

} // namespace PeerSnippetText

} // namespace zv
