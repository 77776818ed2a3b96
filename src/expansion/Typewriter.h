#pragma once

#include "SnippetExpansion.h"
#include "TextInserter.h"
#include "TypewriterPlan.h"
#include "core/Scheduler.h"
#include "library/SnippetLibrary.h"
#include "platform/KeyPoster.h"
#include "platform/Pasteboard.h"
#include "preferences/Preferences.h"

#include <optional>
#include <vector>

namespace zv {

// Types a plain snippet into the front application a few characters per frame; what is not typed (beyond the
// limit, or after a line break that is not typed) is pasted at the end, then the caret goes back to the cursor
// mark. One snippet plays at a time.
class Typewriter
{
public:
    static constexpr int mostCharacters = 300;
    static constexpr double duration = 0.9;
    static constexpr double framesPerSecond = 60;
    static constexpr double tickInterval = 1.0 / 60;
    static constexpr double tickLead = 0.004;

    struct Deps
    {
        KeyPoster& poster;
        // Deletes the abbreviation and pastes what is not typed.
        TextInserter& inserter;
        Pasteboard& pasteboard;
        Scheduler& scheduler;
        SnippetExpansion expansion;
        // How a line break is typed.
        const Preferences& preferences;
    };

    explicit Typewriter(Deps deps);
    ~Typewriter();

    // Deletes `deleteCount` characters before the caret and starts typing the snippet.
    void typeSnippet(const Snippet& snippet, int deleteCount);
    bool isPlaying() const { return m_current.has_value(); }

private:
    struct Playback
    {
        std::vector<TypewriterPlan::Step> steps;
        size_t next = 0;
        QString rest;
        int cursorFromEnd = 0;
        double start = 0;
        Scheduler::TimerId timer = 0;
    };

    void begin();
    void tick();
    void finish();
    void stopWhereItIs();
    void postStep(const TypewriterPlan::Step& step);

    KeyPoster& m_poster;
    TextInserter& m_inserter;
    Pasteboard& m_pasteboard;
    Scheduler& m_scheduler;
    SnippetExpansion m_expansion;
    const Preferences& m_preferences;
    std::optional<Playback> m_current;
};

} // namespace zv
