#include "LibraryEditing.h"

#include "AbbreviationRules.h"

#include "core/Text.h"

#include <QCoreApplication>

#include <algorithm>

namespace zv::LibraryEditing {

namespace {
bool sameGroup(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (!a || !b)
        return !a && !b;
    return text::sameId(*a, *b);
}

QString copyName(const QString& name)
{
    if (name.isEmpty())
        return {};
    return QCoreApplication::translate("LibraryEditing", "%1 copy", "Snippet list: name of a duplicated snippet")
        .arg(name);
}
} // namespace

QSet<QString> upperIds(const QSet<QString>& ids)
{
    QSet<QString> result;
    for (const QString& id : ids)
        result.insert(text::upper(id));
    return result;
}

Snippet newSnippet(const SnippetLibrary& library, const std::optional<QString>& group, const QString& prefix, Date now)
{
    Snippet snippet;
    snippet.id = text::newUuid();
    snippet.name = QCoreApplication::translate("LibraryEditing", "New Snippet", "Snippet list: name of a new snippet");
    snippet.abbreviation = AbbreviationRules::newSnippetAbbreviation(prefix, library.snippets);
    snippet.group = group;
    snippet.created = snippet.modified = now;
    return snippet;
}

SnippetGroup newGroup(const QString& name, Date now)
{
    SnippetGroup group;
    group.id = text::newUuid();
    group.name = name;
    group.modified = now;
    return group;
}

std::optional<Duplication> duplicating(const SnippetLibrary& library, const QSet<QString>& ids, Date now)
{
    const QSet<QString> selected = upperIds(ids);
    const bool any = std::any_of(library.snippets.begin(), library.snippets.end(),
                                 [&](const Snippet& s) { return selected.contains(text::upper(s.id)); });
    if (!any)
        return std::nullopt;

    QSet<QString> inUse;
    for (const Snippet& s : library.snippets)
        inUse.insert(s.abbreviation);

    Duplication out {library, {}};
    std::vector<Snippet> list;
    for (const Snippet& s : library.snippets) {
        list.push_back(s);
        if (!selected.contains(text::upper(s.id)))
            continue;
        Snippet copy = s;
        copy.id = text::newUuid();
        copy.name = copyName(s.name);
        copy.abbreviation = AbbreviationRules::uniqueAbbreviation(s.abbreviation, inUse);
        if (!copy.abbreviation.isEmpty())
            inUse.insert(copy.abbreviation);
        copy.created = copy.modified = now;
        out.copies.push_back(copy.id);
        list.push_back(std::move(copy));
    }
    out.library.snippets = std::move(list);
    return out;
}

SnippetLibrary moving(const SnippetLibrary& library, const QSet<QString>& ids, const std::optional<QString>& group,
                      Date now)
{
    const QSet<QString> selected = upperIds(ids);
    SnippetLibrary out = library;
    for (Snippet& s : out.snippets) {
        if (!selected.contains(text::upper(s.id)) || sameGroup(s.group, group))
            continue;
        s.group = group;
        s.modified = now;
    }
    return out;
}

bool usesPrefix(const SnippetLibrary& library, const QString& prefix)
{
    if (prefix.isEmpty())
        return false;
    return std::any_of(library.snippets.cbegin(), library.snippets.cend(), [&](const Snippet& snippet) {
        return AbbreviationRules::replacingPrefix(snippet.abbreviation, prefix, QString()).has_value();
    });
}

std::optional<PrefixChange> changingPrefix(const SnippetLibrary& library, const QString& oldPrefix,
                                           const QString& newPrefix, Date now)
{
    if (oldPrefix.isEmpty() || oldPrefix == newPrefix)
        return std::nullopt;
    PrefixChange out {library};
    auto& list = out.library.snippets;
    for (Snippet& s : list) {
        const std::optional<QString> candidate =
            AbbreviationRules::replacingPrefix(s.abbreviation, oldPrefix, newPrefix);
        if (!candidate)
            continue;
        const bool taken = std::any_of(list.begin(), list.end(), [&](const Snippet& other) {
            return !text::sameId(other.id, s.id) && text::equal(other.abbreviation, *candidate);
        });
        if (!candidate->isEmpty() && (AbbreviationRules::breaksShapeRule(*candidate) || taken)) {
            ++out.unchanged;
            continue;
        }
        s.abbreviation = *candidate;
        s.modified = now;
        ++out.changed;
    }
    return out;
}

} // namespace zv::LibraryEditing
