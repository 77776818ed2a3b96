#include "Typewriter.h"

#include "platform/KeyCodes.h"

namespace zv {

Typewriter::Typewriter(Deps deps)
    : m_poster(deps.poster)
    , m_inserter(deps.inserter)
    , m_pasteboard(deps.pasteboard)
    , m_scheduler(deps.scheduler)
    , m_expansion(std::move(deps.expansion))
    , m_preferences(deps.preferences)
{ }

Typewriter::~Typewriter()
{
    if (m_current)
        m_scheduler.cancel(m_current->timer);
}

void Typewriter::typeSnippet(const Snippet& snippet, int deleteCount)
{
    const ExpandedText expanded = m_expansion.expandText(snippet.text, m_pasteboard.string());
    // A snippet still playing stops where it is: the user has typed since, so its rest and caret moves would
    // land after the new abbreviation and the new Delete presses would remove the wrong characters.
    stopWhereItIs();

    const TypewriterPlan plan = TypewriterPlan::make(
        expanded.text, mostCharacters, m_preferences.typedLineBreak() == Preferences::TypedLineBreak::ShiftReturn,
        duration, framesPerSecond);
    Playback playback;
    playback.steps = plan.steps;
    playback.rest = plan.rest;
    playback.cursorFromEnd = expanded.cursorOffset;
    playback.start = m_scheduler.elapsed();
    m_current = std::move(playback);

    m_inserter.postDeletes(deleteCount);
    begin();
}

void Typewriter::begin()
{
    if (m_current->steps.empty()) {
        finish();
        return;
    }
    m_current->timer = m_scheduler.every(tickInterval, [this] { tick(); });
}

void Typewriter::tick()
{
    if (!m_current)
        return;
    const double due = m_scheduler.elapsed() - m_current->start + tickLead;
    while (m_current->next < m_current->steps.size() && m_current->steps[m_current->next].time <= due)
        postStep(m_current->steps[m_current->next++]);
    if (m_current->next == m_current->steps.size())
        finish();
}

void Typewriter::stopWhereItIs()
{
    if (!m_current)
        return;
    m_scheduler.cancel(m_current->timer);
    m_current.reset();
}

void Typewriter::postStep(const TypewriterPlan::Step& step)
{
    for (const TypewriterPlan::Key& key : TypewriterPlan::keys(step.text)) {
        switch (key.kind) {
        case TypewriterPlan::Key::Kind::Newline:
            // A plain Return would send a form or a chat message; Shift-Return breaks the line.
            m_poster.postKey(keys::Return, keys::ShiftFlag);
            break;
        case TypewriterPlan::Key::Kind::Tab:
            m_poster.postKey(keys::Tab, 0);
            break;
        case TypewriterPlan::Key::Kind::Text:
            m_poster.postText(key.text);
            break;
        }
    }
}

void Typewriter::finish()
{
    Playback playback = std::exchange(m_current, std::nullopt).value();
    m_scheduler.cancel(playback.timer);
    if (playback.rest.isEmpty()) {
        m_inserter.postCaretMoves(playback.cursorFromEnd);
        return;
    }
    m_inserter.paste(PasteboardItem {{pasteboard_type::PlainText, playback.rest.toUtf8()}});
    m_inserter.moveCaretOnceTaken(playback.cursorFromEnd);
}

} // namespace zv
