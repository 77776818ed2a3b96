#pragma once

#include "library/SnippetLibrary.h"

namespace zv::bench {

// A library of `count` plain snippets with distinct names, abbreviations and texts, spread over `groups` groups
// (none: every snippet outside a group), all dated alike.
inline SnippetLibrary plainLibrary(int count, int groups = 0)
{
    SnippetLibrary lib;
    const Date base = Date::fromSeconds(1'700'000'000);
    for (int g = 0; g < groups; ++g)
        lib.groups.push_back({QStringLiteral("6E6F7081-4444-4000-8000-%1").arg(g, 12, 10, QLatin1Char('0')),
                              QStringLiteral("Group %1").arg(g),
                              base,
                              {}});
    for (int i = 0; i < count; ++i) {
        Snippet s;
        s.id = QStringLiteral("5E6F7081-4444-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        s.name = QStringLiteral("Snippet number %1").arg(i);
        s.abbreviation = QStringLiteral(";s%1").arg(i);
        s.text = QStringLiteral("Dear customer,\nthank you for order %1.\nRegards").arg(i);
        if (groups > 0)
            s.group = lib.groups[size_t(i % groups)].id;
        s.created = s.modified = base;
        lib.snippets.push_back(std::move(s));
    }
    return lib;
}

} // namespace zv::bench
