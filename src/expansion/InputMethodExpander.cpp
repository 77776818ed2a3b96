#include "InputMethodExpander.h"

#include "TypedKeys.h"
#include "Typewriter.h"
#include "core/Text.h"
#include "library/RichText.h"
#include "platform/SessionRoute.h"
#include "platform/SurroundingText.h"

#include <algorithm>

namespace zv {

namespace {

// More than the matcher ever looks back on, and few enough that trimming stays cheap.
constexpr int keptTypedCharacters = 2 * AbbreviationMatcher::maxTyped;

// The last `count` characters of the text (the whole text when it has fewer).
QString lastGraphemes(const QString& s, int count)
{
    const std::vector<qsizetype> bounds = text::graphemeBoundaries(s);
    const int total = int(bounds.size()) - 1;
    if (count >= total)
        return s;
    return s.mid(bounds[size_t(total - count)]);
}

bool usesClipboard(const Snippet& snippet)
{
    static const QString token = QStringLiteral("{clipboard}");
    return snippet.text.contains(token) ||
        (snippet.rich && RichText::plainText(snippet.rich->paragraphs).contains(token));
}

} // namespace

InputMethodExpander::InputMethodExpander(Deps deps, Ports ports, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps))
    , m_ports(std::move(ports))
{
    // What was typed before a pause does not complete an abbreviation after it.
    connect(&m_deps.gate, &ExpansionGate::pausedUntilChanged, this, [this] { resetTyped(); });
}

InputMethodExpander::~InputMethodExpander()
{
    if (m_hold)
        m_deps.scheduler.cancel(m_hold->timer);
    m_deps.scheduler.cancel(m_focusTimer);
    // The engine's handler refers to this object.
    if (isRunning())
        m_deps.engine.stop();
}

bool InputMethodExpander::start()
{
    reloadIfChanged();
    return m_deps.engine.start([this](const InputMethodEvent& event) { return handle(event); });
}

void InputMethodExpander::stop()
{
    // Nothing typed is lost: an expansion waiting for its BackSpaces is finished with the keys kept back.
    if (m_hold)
        finishHold();
    m_deps.engine.stop();
    resetTyped();
}

bool InputMethodExpander::handle(const InputMethodEvent& event)
{
    switch (event.type) {
    case InputMethodEvent::Type::KeyDown:
        if (m_hold) {
            m_hold->keys.append(event.key);
            return true;
        }
        return considerKey(event.key);
    case InputMethodEvent::Type::Landed:
        if (m_hold && m_hold->steps.empty() && !m_hold->pasting)
            landed();
        return false;
    case InputMethodEvent::Type::Reset:
        // GTK's text view resets its input method for every BackSpace it takes, the engine's own included: while
        // they land, a reset says nothing about the user, and finishing now would let the snippet overtake the rest.
        if (m_hold)
            return false;
        resetTyped();
        return false;
    case InputMethodEvent::Type::FocusIn:
    case InputMethodEvent::Type::FocusOut:
        // The field the BackSpaces went to is the one to get the snippet: finish before anything else reaches it.
        if (m_hold)
            finishHold();
        resetTyped();
        if (event.type == InputMethodEvent::Type::FocusIn && m_focusAction)
            runFocusAction();
        return false;
    }
    return false;
}

bool InputMethodExpander::considerKey(const InputMethodKey& key)
{
    reloadIfChanged();
    if (!mayExpand()) {
        resetTyped();
        return false;
    }
    const typed_keys::Step step = typed_keys::feed(m_matcher, key.keyCode, key.flags, key.text);
    switch (step.kind) {
    case typed_keys::Step::Kind::Reset:
        m_typed.clear();
        return false;
    case typed_keys::Step::Kind::RemovedLast:
        m_typed.chop(lastGraphemes(m_typed, 1).size());
        return false;
    case typed_keys::Step::Kind::Nothing:
        return false;
    case typed_keys::Step::Kind::Typed:
        break;
    }
    if (!step.match) {
        // The matcher forgets on line breaks and control characters; the typed text follows it.
        if (m_matcher.isEmpty())
            m_typed.clear();
        else
            m_typed = lastGraphemes(m_typed + step.text, keptTypedCharacters);
        return false;
    }
    const Snippet* snippet = typed_keys::snippetFor(m_deps.snippets.snippets(), *step.match);
    if (!snippet) {
        m_typed.clear();
        return false;
    }
    return expand(*snippet, *step.match, step.text);
}

bool InputMethodExpander::mayExpand()
{
    // The key tap expands in this session and notes its own decisions.
    if (m_deps.route && !m_deps.route->answer().isInputMethod())
        return false;
    const std::optional<ExpansionReason> reason =
        m_deps.gate.refusal(ExpansionGate::Via::InputMethod, m_deps.engine.field().secret);
    if (reason && m_deps.log)
        m_deps.log->noteRefused(*reason);
    return !reason;
}

// The key that completed the abbreviation is kept from the field, so only the characters before it are removed.
bool InputMethodExpander::expand(const Snippet& snippet, const QString& abbreviation, const QString& keyText)
{
    const int length = text::graphemeCount(abbreviation);
    const int keyLength = text::graphemeCount(keyText);
    const int removeCount = std::max(0, length - keyLength);
    // A key that typed more than the abbreviation's end (an input method's whole word) keeps its beginning.
    const QString lead = text::firstGraphemes(keyText, std::max(0, keyLength - length));
    const QString before = removeCount > 0 ? lastGraphemes(m_typed, removeCount) : QString();
    m_typed.clear();
    // The snippet goes in whatever comes next: leaving the field or the end of the wait put it in at once.
    if (m_deps.log)
        m_deps.log->noteExpanded(m_deps.log->frontApplication(), abbreviation);
    const InputField field = m_deps.engine.field();
    Hold hold;
    hold.serial = ++m_holdsStarted;
    const ExpandedText content = contentFor(snippet, &hold.rich);
    hold.text = lead + content.text;
    hold.cursorOffset = content.cursorOffset;
    hold.typable = !snippet.rich;
    if (m_ports.expanding && !snippet.rich)
        m_ports.expanding(content.text, abbreviation);
    if (removeCount == 0 || (field.surroundingText && showsTypedText(field, before))) {
        if (!before.isEmpty())
            m_deps.engine.deleteBeforeCaret(int(before.toUcs4().size()));
        m_hold = std::move(hold);
        landed();
        return true;
    }
    for (int i = 0; i < removeCount; ++i)
        m_deps.engine.postKey(keys::Delete, 0);
    const bool told = m_deps.engine.requestLanded();
    hold.timer =
        m_deps.scheduler.after(told ? longestToldLandingWait : longestLandingWait, [this, serial = hold.serial] {
            if (stillHolds(serial)) {
                m_hold->timer = 0;
                landed();
            }
        });
    m_hold = std::move(hold);
    return true;
}

// A toolkit that hands keys the engine passes on back to its own queue (GTK's input module, unless in its sync
// mode) may not have put the last ones into the field yet when the next key completes an abbreviation: a deletion
// applied at once would take characters that precede them. Its text before the caret, reported with that key,
// says so; BackSpaces then queue up behind those keys. IBus's client library reports the text only when it differs
// from what it sent last, so a field newly focused with the same text as before says nothing while the keys are
// still on their way: until its first report the BackSpaces are the safe way, as in fields without the text.
bool InputMethodExpander::showsTypedText(const InputField& field, const QString& typed)
{
    if (!field.textBeforeCaret)
        return false;
    // Only the end can show what was typed; the engines keep no more of a field's text than that, and the text is
    // cut here too, so that a long one never costs each key its whole length.
    const QString end = field.textBeforeCaret->right(2 * surrounding_text::window);
    return text::equal(lastGraphemes(end, text::graphemeCount(typed)), typed);
}

// The placeholders filled in; a formatted snippet gives its plain text, which is all a commit carries.
ExpandedText InputMethodExpander::contentFor(const Snippet& snippet, std::optional<PasteboardItem>* rich) const
{
    const std::optional<QString> clipboard =
        usesClipboard(snippet) ? m_deps.pasteboard.string() : std::optional<QString>();
    if (snippet.rich) {
        const ExpandedRichItem expanded = m_deps.expansion.expandRich(*snippet.rich, clipboard);
        if (rich)
            *rich = expanded.item;
        return {QString::fromUtf8(expanded.item.value(pasteboard_type::PlainText)), expanded.plainCursorOffset};
    }
    return m_deps.expansion.expandText(snippet.text, clipboard);
}

void InputMethodExpander::insertNow(const QString& text, int cursorOffset)
{
    if (!text.isEmpty())
        m_deps.engine.commit(text);
    moveCaretBack(cursorOffset);
    m_deps.gate.playChime();
    if (m_ports.expanded)
        m_ports.expanded();
}

// The abbreviation is gone from the field (its BackSpaces have landed, or the wait is over): the snippet goes in,
// typed out with the typewriter effect, at once otherwise.
void InputMethodExpander::landed()
{
    if (m_hold->timer) {
        m_deps.scheduler.cancel(m_hold->timer);
        m_hold->timer = 0;
    }
    if (pasteRich())
        return;
    if (!startTyping())
        finishHold();
}

// A formatted snippet goes in through the clipboard where the desktop lets the paste keys be pressed; the keys typed
// meanwhile wait a moment longer, until the field has fetched the content. True when nothing is left to do here:
// pasted, or the hold finished while the port ran. The port may run the event loop (an alert telling the user why
// there is no paste): meanwhile the hold keeps the keys back and ignores landings as it does while pasting, and a
// focus change finishes it with the plain text.
bool InputMethodExpander::pasteRich()
{
    if (!m_hold->rich || !m_ports.pasteRich)
        return false;
    const PasteboardItem item = *std::exchange(m_hold->rich, std::nullopt);
    const quint64 serial = m_hold->serial;
    m_hold->pasting = true;
    const bool pasted = m_ports.pasteRich(item);
    if (!stillHolds(serial))
        return true;
    if (!pasted) {
        m_hold->pasting = false;
        return false;
    }
    m_hold->text.clear();
    m_hold->cursorOffset = 0;
    m_hold->timer = m_deps.scheduler.after(pasteSettle, [this, serial] {
        if (!stillHolds(serial))
            return;
        m_hold->timer = 0;
        finishHold();
    });
    return true;
}

// Each step is a commit of its own on the scheduler, at the times the key tap's typewriter types them; the keys
// typed meanwhile wait, as they do for the BackSpaces.
bool InputMethodExpander::startTyping()
{
    const std::optional<bool> acrossLineBreaks = m_ports.typewriter ? m_ports.typewriter() : std::nullopt;
    if (!acrossLineBreaks || !m_hold || !m_hold->typable)
        return false;
    TypewriterPlan plan = TypewriterPlan::make(m_hold->text, Typewriter::mostCharacters, *acrossLineBreaks,
                                               Typewriter::duration, Typewriter::framesPerSecond);
    if (plan.steps.empty())
        return false;
    m_hold->steps = std::move(plan.steps);
    m_hold->text = plan.rest;
    scheduleStep();
    return true;
}

void InputMethodExpander::scheduleStep()
{
    const double at = m_hold->steps[m_hold->nextStep].time;
    m_hold->timer = m_deps.scheduler.after(at - m_hold->scheduledTime, [this, serial = m_hold->serial] {
        if (stillHolds(serial))
            typeStep();
    });
    m_hold->scheduledTime = at;
}

void InputMethodExpander::typeStep()
{
    m_hold->timer = 0;
    const quint64 serial = m_hold->serial;
    m_deps.engine.commit(m_hold->steps[m_hold->nextStep++].text);
    if (!stillHolds(serial))
        return;
    if (m_hold->nextStep < m_hold->steps.size())
        scheduleStep();
    else
        finishHold();
}

// What is left of the snippet goes in (all of it when the field is left while it waits or is typed out), then the
// keys typed since, each as if it had just been typed, so that one of them can complete the next abbreviation.
void InputMethodExpander::finishHold()
{
    if (!m_hold)
        return;
    Hold hold = *std::exchange(m_hold, std::nullopt);
    if (hold.timer)
        m_deps.scheduler.cancel(hold.timer);
    QString remaining;
    for (size_t i = hold.nextStep; i < hold.steps.size(); ++i)
        remaining += hold.steps[i].text;
    insertNow(remaining + hold.text, hold.cursorOffset);
    for (const InputMethodKey& key : std::as_const(hold.keys)) {
        if (m_hold)
            m_hold->keys.append(key);
        else if (!considerKey(key))
            m_deps.engine.replay(key);
    }
}

void InputMethodExpander::whenFieldFocused(std::function<void()> action)
{
    if (m_focusAction)
        runFocusAction();
    m_focusAction = std::move(action);
    m_focusTimer = m_deps.scheduler.after(longestFocusWait, [this] {
        m_focusTimer = 0;
        runFocusAction();
    });
}

void InputMethodExpander::runFocusAction()
{
    m_deps.scheduler.cancel(std::exchange(m_focusTimer, 0));
    if (auto action = std::exchange(m_focusAction, nullptr))
        action();
}

void InputMethodExpander::commitAtCaret(const QString& text, int cursorOffset)
{
    if (m_hold)
        finishHold();
    if (!text.isEmpty())
        m_deps.engine.commit(text);
    moveCaretBack(cursorOffset);
}

void InputMethodExpander::moveCaretBack(int count)
{
    for (int i = 0; i < count; ++i)
        m_deps.engine.postKey(keys::LeftArrow, 0);
}

void InputMethodExpander::resetTyped()
{
    m_matcher.reset();
    m_typed.clear();
}

void InputMethodExpander::reloadIfChanged()
{
    if (!m_abbreviations.isCurrent())
        m_abbreviations.load();
}

} // namespace zv
