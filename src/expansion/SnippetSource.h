#pragma once

#include "library/SnippetLibrary.h"

#include <QtGlobal>

#include <memory>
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
    // The snippets of now, to read on another thread for as long as that takes: a change here copies them first
    // rather than change them under the reader, so hold them briefly. Nothing where the source cannot share them.
    virtual std::shared_ptr<const std::vector<Snippet>> sharedSnippets() const { return nullptr; }
    // Whether every abbreviation is as it was at generation `seen` (only a snippet's text changed since, say).
    virtual bool abbreviationsUnchangedSince(quint64 seen) const
    {
        Q_UNUSED(seen);
        return false;
    }
};

} // namespace zv
