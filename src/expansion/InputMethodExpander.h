#pragma once

#include "AbbreviationLoader.h"
#include "AbbreviationMatcher.h"
#include "ExpansionGate.h"
#include "ExpansionLog.h"
#include "SnippetExpansion.h"
#include "SnippetSource.h"
#include "TypewriterPlan.h"
#include "core/Scheduler.h"
#include "platform/InputMethodEngine.h"
#include "platform/Pasteboard.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class SessionRoute;

// Expansion as the desktop's input method: sees each key of the focused text field before the field does and,
// when the key completes an abbreviation, keeps that key from the field, removes the rest of the abbreviation and
// commits the snippet's text in its place. The matching rules are the expander's own (the same matcher, the same
// keys that reset it, the same snippets and placeholders); nothing is pasted and no key is synthesised on the
// desktop, so it works wherever the desktop runs an input method (Wayland included) and needs no permission.
//
// A field that reports its text, and shows the abbreviation before its caret, deletes it on one exact request, in
// order with the commit. A field that does not (terminals, XIM clients, or keys still on their way) gets BackSpace
// presses, which its toolkit may work through only after a
// commit sent at once; the commit therefore waits until the field has taken them, and the keys typed meanwhile
// are kept back and handed on after it, in order.
class InputMethodExpander : public QObject
{
    Q_OBJECT
public:
    // How long a field that cannot say it has taken the BackSpaces is given before the commit.
    static constexpr double longestLandingWait = 0.1;
    // How long one that can is waited for: a busy toolkit takes its queued keys late, but a word it never sends must
    // not keep back what the user types.
    static constexpr double longestToldLandingWait = 1.0;
    // How long an insertion from a panel waits for the keyboard to come back to the field; a field that never
    // lost it (or never says it got it back) gets the insertion then.
    static constexpr double longestFocusWait = 1.0;
    // How long the keys typed after a pasted snippet are held after the paste keys went out: the field fetches the
    // content from the clipboard before it takes them.
    static constexpr double pasteSettle = 0.3;

    struct Deps
    {
        InputMethodEngine& engine;
        Scheduler& scheduler;
        const SnippetSource& snippets;
        // What the user had copied, for "{clipboard}".
        const Pasteboard& pasteboard;
        SnippetExpansion expansion;
        // Pause, exclusions and the chime, shared with the key tap.
        ExpansionGate& gate;
        // Where each decision is noted, without what was typed; none: nowhere.
        ExpansionLog* log = nullptr;
        // The session's route: the engine expands only while keys reach the program as an input method (an X11
        // session whose input source is this engine would otherwise expand twice, beside the key tap). None: always.
        const SessionRoute* route = nullptr;
    };
    // All optional.
    struct Ports
    {
        // After each expansion. Empty: nothing.
        std::function<void()> expanded;
        // With the typewriter effect chosen: whether it types across line breaks (otherwise it stops at the first
        // one and the rest goes in at once). None, or empty: every snippet goes in at once.
        std::function<std::optional<bool>()> typewriter;
        // As an expansion starts, before the field changes: the plain text going in (placeholders filled, the
        // cursor mark removed) and the abbreviation typed, for the effect drawn over them; not for a formatted
        // snippet. Empty: nothing.
        std::function<void(const QString& text, const QString& abbreviation)> expanding;
        // Pastes a formatted snippet's content (its rich forms and plain text) into the focused field in place of
        // its plain text; false when it cannot (the desktop lends no keyboard to press the paste keys), and the
        // plain text goes in. Empty: the plain text.
        std::function<bool(const PasteboardItem& item)> pasteRich;
    };

    InputMethodExpander(Deps deps, Ports ports = {}, QObject* parent = nullptr);
    ~InputMethodExpander() override;

    // Offers the engine to the desktop; false when its input method framework cannot be reached.
    bool start();
    void stop();
    bool isRunning() const { return m_deps.engine.isRunning(); }

    const AbbreviationMatcher& matcher() const { return m_matcher; }

    // Runs `action` once the focus has come back to a text field (a panel of this program had it), or after
    // `longestFocusWait`; an action still waiting runs at once, before the new one waits.
    void whenFieldFocused(std::function<void()> action);
    // Puts `text` in at the caret of the focused field, the caret then moved back by `cursorOffset` characters.
    void commitAtCaret(const QString& text, int cursorOffset);
    // Whether keys are being kept back until the field has taken an expansion's BackSpaces, or its text is typed.
    bool isHolding() const { return m_hold.has_value(); }

private:
    // An expansion waiting for its BackSpaces to land or being typed out, and the keys typed meanwhile.
    struct Hold
    {
        QString text; // what goes in at the end: the whole text, or what the typewriter leaves
        int cursorOffset = 0;
        bool typable = true; // a formatted snippet's plain text goes in at once
        std::optional<PasteboardItem> rich; // a formatted snippet's content, for a paste
        bool pasting = false; // pasted: the keys typed meanwhile wait for the field to fetch it
        QList<InputMethodKey> keys;
        Scheduler::TimerId timer = 0;
        quint64 serial = 0; // tells this hold from one that took its place
        // Typing out: the steps, the next one to commit and the time of the last one scheduled.
        std::vector<TypewriterPlan::Step> steps;
        size_t nextStep = 0;
        double scheduledTime = 0;
    };

    bool handle(const InputMethodEvent& event);
    // True when the key was used.
    bool considerKey(const InputMethodKey& key);
    // Whether this key may be looked at; notes why not.
    bool mayExpand();
    bool expand(const Snippet& snippet, const QString& abbreviation, const QString& keyText);
    // The plain text; for a formatted snippet also its content for a paste, into `rich`.
    ExpandedText contentFor(const Snippet& snippet, std::optional<PasteboardItem>* rich = nullptr) const;
    static bool showsTypedText(const InputField& field, const QString& typed);
    void insertNow(const QString& text, int cursorOffset);
    void landed();
    bool pasteRich();
    bool startTyping();
    void scheduleStep();
    void typeStep();
    void finishHold();
    // Whether the hold numbered `serial` still waits: whatever runs the event loop may have finished it.
    bool stillHolds(quint64 serial) const { return m_hold && m_hold->serial == serial; }
    void moveCaretBack(int count);
    void resetTyped();
    void reloadIfChanged();
    void runFocusAction();

    Deps m_deps;
    Ports m_ports;
    AbbreviationMatcher m_matcher;
    AbbreviationLoader m_abbreviations {m_matcher, m_deps.snippets};
    // What the keys fed to the matcher typed, as typed (the matcher keeps its canonical form): the text to remove.
    QString m_typed;
    std::optional<Hold> m_hold;
    quint64 m_holdsStarted = 0;
    std::function<void()> m_focusAction;
    Scheduler::TimerId m_focusTimer = 0;
};

} // namespace zv
