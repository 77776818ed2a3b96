#pragma once

#include "library/SnippetLibrary.h"

#include <QtGlobal>

#include <vector>

namespace zv {

// The snippets of the library the expander watches for, in the library's order. The application hands in the
// shared snippet store; tests hand in a plain list.
class SnippetSource
{
public:
    virtual ~SnippetSource() = default;
    virtual const std::vector<Snippet>& snippets() const = 0;
    // A number that changes whenever the list may have changed: the periodic refresh rebuilds nothing while it
    // stays the same.
    virtual quint64 generation() const = 0;
};

} // namespace zv
