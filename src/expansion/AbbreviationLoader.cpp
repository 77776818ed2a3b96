#include "AbbreviationLoader.h"

#include "SnippetSource.h"
#include "core/SequentialWorker.h"

#include <QStringList>

namespace zv {

AbbreviationLoader::AbbreviationLoader(AbbreviationMatcher& matcher, const SnippetSource& snippets)
    : m_matcher(matcher)
    , m_snippets(snippets)
{ }

AbbreviationLoader::~AbbreviationLoader() = default;

bool AbbreviationLoader::isCurrent() const
{
    return m_generation == m_snippets.generation();
}

void AbbreviationLoader::load()
{
    // The form's typing changes a text many times a second: the abbreviations stay as they are.
    const quint64 generation = m_snippets.generation();
    if (m_generation && m_snippets.abbreviationsUnchangedSince(*m_generation)) {
        m_generation = generation;
        return;
    }
    m_generation = generation;
    if (m_building) {
        m_buildAgain = true;
        return;
    }
    const std::vector<Snippet>& snippets = m_snippets.snippets();
    if (qsizetype(snippets.size()) < builtInBackgroundFrom)
        return m_matcher.setAbbreviations(abbreviationsOf(snippets));
    // Gathering a million abbreviations here took up to 0.2 s (a reference count touched per text): the queue
    // gathers them from the snippets themselves where the source shares them.
    std::shared_ptr<const std::vector<Snippet>> shared = m_snippets.sharedSnippets();
    QStringList abbreviations = shared ? QStringList() : abbreviationsOf(snippets);
    build(std::move(shared), std::move(abbreviations));
}

QStringList AbbreviationLoader::abbreviationsOf(const std::vector<Snippet>& snippets)
{
    QStringList abbreviations;
    abbreviations.reserve(qsizetype(snippets.size()));
    for (const Snippet& snippet : snippets)
        abbreviations.append(snippet.abbreviation);
    return abbreviations;
}

// The list is compared with the one the matcher has there too: a change that left every abbreviation as it was
// builds nothing. The snippets are let go of as soon as their abbreviations are read, and the trie replaced is
// freed there as well.
void AbbreviationLoader::build(std::shared_ptr<const std::vector<Snippet>> snippets, QStringList abbreviations)
{
    m_building = true;
    auto built = std::make_shared<std::shared_ptr<const AbbreviationMatcher::Trie>>();
    background().run(
        [snippets = std::move(snippets), abbreviations = std::move(abbreviations), current = m_matcher.trie(),
         built]() mutable {
            if (snippets)
                abbreviations = abbreviationsOf(*snippets);
            snippets.reset();
            if (!AbbreviationMatcher::isBuiltOf(*current, abbreviations))
                *built = AbbreviationMatcher::build(abbreviations);
            current.reset();
            abbreviations.clear();
        },
        [this, alive = std::weak_ptr<bool>(m_alive), built] {
            if (!alive.expired())
                finishBuild(std::move(*built));
        });
}

void AbbreviationLoader::finishBuild(std::shared_ptr<const AbbreviationMatcher::Trie> built)
{
    m_building = false;
    if (built) {
        std::shared_ptr<const AbbreviationMatcher::Trie> replaced = m_matcher.setTrie(std::move(built));
        background().run([replaced = std::move(replaced)]() mutable { replaced.reset(); }, {});
    }
    if (std::exchange(m_buildAgain, false))
        load();
}

BackgroundQueue& AbbreviationLoader::background()
{
    if (!m_background) {
        m_ownBackground = std::make_unique<SequentialWorker>();
        m_background = m_ownBackground.get();
    }
    return *m_background;
}

} // namespace zv
