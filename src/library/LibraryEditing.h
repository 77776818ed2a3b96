#pragma once

#include "SnippetLibrary.h"
#include "core/Date.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

// The edits a user makes to a library, as pure functions from the library before to the library after. The
// store assigns the result and saves it; ids are compared without letter case.
namespace LibraryEditing {

// The ids upper-cased, as the library holds them.
QSet<QString> upperIds(const QSet<QString>& ids);

// A new empty snippet in `group` whose abbreviation is the first free prefix + "new1", "new2", ...
Snippet newSnippet(const SnippetLibrary& library, const std::optional<QString>& group, const QString& prefix, Date now);
SnippetGroup newGroup(const QString& name, Date now);

struct Duplication
{
    SnippetLibrary library;
    std::vector<QString> copies; // the new ids, in library order
};
// Each chosen snippet followed by a copy of it with a new id, a "copy" name and a free abbreviation (none
// when no free one fits); nothing when no id names a snippet.
std::optional<Duplication> duplicating(const SnippetLibrary& library, const QSet<QString>& ids, Date now);

// The chosen snippets put into the group (canonical id, or none), dated now where that changes them.
SnippetLibrary moving(const SnippetLibrary& library, const QSet<QString>& ids, const std::optional<QString>& group,
                      Date now);

// Whether an abbreviation starts with the prefix, so that a change of prefix could rewrite it; never for no prefix.
bool usesPrefix(const SnippetLibrary& library, const QString& prefix);

struct PrefixChange
{
    SnippetLibrary library;
    int changed = 0;
    int unchanged = 0; // the new abbreviation would break the rule or is taken
};
// Every abbreviation that starts with the old prefix starts with the new one instead, where the result is
// acceptable. Nothing for an empty or unchanged prefix: there is no change to make.
std::optional<PrefixChange> changingPrefix(const SnippetLibrary& library, const QString& oldPrefix,
                                           const QString& newPrefix, Date now);

} // namespace LibraryEditing

} // namespace zv
