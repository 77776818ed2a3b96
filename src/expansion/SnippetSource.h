#pragma once

#include "library/SnippetLibrary.h"

#include <vector>

namespace zv {

// The snippets of the library the expander watches for, in the library's order. The application hands in the
// shared snippet store; tests hand in a plain list.
class SnippetSource
{
public:
    virtual ~SnippetSource() = default;
    virtual const std::vector<Snippet>& zivadari() const = 0;
};

} // namespace zv
