#pragma once

#include "SnippetSource.h"
#include "library/SnippetStore.h"

namespace zv {

// The expander reads the snippets straight from the store, so a reload sees the current library, and a large one
// is shared with the worker that builds the abbreviations rather than copied.
class StoreSnippets final : public SnippetSource
{
public:
    explicit StoreSnippets(const SnippetStore& store)
        : m_store(store)
    { }
    const std::vector<Snippet>& snippets() const override { return m_store.library().snippets; }
    quint64 generation() const override { return m_store.generation(); }
    std::shared_ptr<const std::vector<Snippet>> sharedSnippets() const override
    {
        std::shared_ptr<const SnippetLibrary> library = m_store.sharedLibrary();
        return {library, &library->snippets};
    }
    bool abbreviationsUnchangedSince(quint64 seen) const override { return m_store.abbreviationsUnchangedSince(seen); }

private:
    const SnippetStore& m_store;
};

} // namespace zv
