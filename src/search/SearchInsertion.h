#pragma once

#include "expansion/SnippetExpansion.h"
#include "library/SnippetLibrary.h"

#include <functional>

namespace zv {

class Accessibility;
class ExpansionPipeline;
class InputMethodInsertion;
class Pasteboard;

// What happens to the snippet chosen in the search panel once the panel is hidden. With the permission to post
// keys it goes through the expansion pipeline after the panel's short delay, with nothing to delete and whatever
// the expander's pause. Without it, the expanded snippet is left on the pasteboard for the user to paste, and
// `askForPermission` opens the welcome guide. Where the program is the input method instead (Wayland), that puts
// the snippet in.
class SearchInsertion
{
public:
    SearchInsertion(ExpansionPipeline& pipeline, const Accessibility& accessibility, Pasteboard& pasteboard,
                    SnippetExpansion expansion, std::function<void()> askForPermission,
                    InputMethodInsertion* inputMethod = nullptr);

    void insert(const Snippet& snippet);

    // Writes the expanded snippet, its {clipboard} filled from what the pasteboard holds now. The result is an
    // ordinary copy (no transient marker, nothing restored), except that content filled in from concealed
    // content (a password) stays concealed, so clipboard history does not keep the secret.
    void putOnPasteboard(const Snippet& snippet);

    // Whether the snippet's text takes the clipboard's content.
    static bool usesClipboard(const Snippet& snippet);

private:
    bool clipboardIsConcealed() const;

    ExpansionPipeline& m_pipeline;
    const Accessibility& m_accessibility;
    Pasteboard& m_pasteboard;
    SnippetExpansion m_expansion;
    std::function<void()> m_askForPermission;
    InputMethodInsertion* m_inputMethod;
};

} // namespace zv
