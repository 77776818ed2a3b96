#include "TypedKeys.h"

#include "AbbreviationMatcher.h"
#include "core/Text.h"
#include "library/SnippetLibrary.h"

namespace zv::typed_keys {

Step feed(AbbreviationMatcher& matcher, int keyCode, quint64 flags, const QString& text)
{
    if ((flags & chordFlags) || isResetKey(keyCode)) {
        matcher.reset();
        return {Step::Kind::Reset, {}, {}};
    }
    if (keyCode == keys::Delete) {
        if (matcher.isEmpty())
            return {};
        matcher.removeLast();
        return {Step::Kind::RemovedLast, {}, {}};
    }
    const QString typed = text.left(maxKeyText);
    if (typed.isEmpty())
        return {};
    std::optional<QString> match = matcher.feed(typed);
    return {Step::Kind::Typed, typed, std::move(match)};
}

const Snippet* snippetFor(const std::vector<Snippet>& snippets, const QString& abbreviation)
{
    const auto found = std::find_if(snippets.begin(), snippets.end(),
                                    [&](const Snippet& s) { return text::equal(s.abbreviation, abbreviation); });
    return found == snippets.end() ? nullptr : &*found;
}

} // namespace zv::typed_keys
