#pragma once

#include "AbbreviationMatcher.h"

#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace zv {

class BackgroundQueue;
class SnippetSource;
struct Snippet;

// Gives a matcher the abbreviations of the library. A large library's trie takes the better part of a second to
// build: it is built on the background queue while the matcher goes on matching with the abbreviations it has, and
// handed to it once ready. One build runs at a time; a change meanwhile is built after it. A small library's list is
// built at once.
class AbbreviationLoader
{
public:
    static constexpr qsizetype builtInBackgroundFrom = 10000;

    AbbreviationLoader(AbbreviationMatcher& matcher, const SnippetSource& snippets);
    ~AbbreviationLoader();
    AbbreviationLoader(const AbbreviationLoader&) = delete;
    AbbreviationLoader& operator=(const AbbreviationLoader&) = delete;

    // Where large lists are built; without one the loader makes a thread of its own. Not changed while one runs.
    void setBackground(BackgroundQueue* background) { m_background = background; }

    // Whether the matcher has, or is being given, the library of now.
    bool isCurrent() const;
    // Reads the library's abbreviations and gives them to the matcher, at once or once built.
    void load();
    // Whether a build runs on the background queue.
    bool isBuilding() const { return m_building; }

private:
    static QStringList abbreviationsOf(const std::vector<Snippet>& snippets);
    // With `snippets`, the abbreviations are read from them there.
    void build(std::shared_ptr<const std::vector<Snippet>> snippets, QStringList abbreviations);
    void finishBuild(std::shared_ptr<const AbbreviationMatcher::Trie> built);
    BackgroundQueue& background();

    AbbreviationMatcher& m_matcher;
    const SnippetSource& m_snippets;
    std::optional<quint64> m_generation; // of the library last read
    bool m_building = false;
    bool m_buildAgain = false; // the library changed while a build ran
    BackgroundQueue* m_background = nullptr;
    std::unique_ptr<BackgroundQueue> m_ownBackground;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zv
