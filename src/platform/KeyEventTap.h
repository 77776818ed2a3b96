#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace zv {

// One event seen by the listen-only keyboard tap.
struct TapEvent
{
    // What a key press did to a dead-key or Compose sequence. Applications hold an unfinished sequence back: it
    // shows as no character, yet a Delete press goes to it rather than to the text.
    enum class Sequence {
        Clear, // no sequence is unfinished after the press
        Unchanged, // a modifier pressed inside a sequence, which stays as it was
        Pending, // the press went into a sequence still unfinished, which a Space press finishes with one character
        Open, // the same, but a Space press would not finish it
    };

    enum class Type {
        KeyDown,
        MouseDown,
        // The tap lost events (its connection stalled or was re-created); whoever listens must assume it missed keys.
        TapDisabled,
    };

    Type type = Type::KeyDown;
    int keyCode = 0; // virtual key code (keys::KeyCode)
    quint64 flags = 0; // modifier flags (keys::ShiftFlag ...)
    QString text; // what the key types with these modifiers, at most 8 UTF-16 units; may be empty
    bool own = false; // posted by this process (through KeyPoster)
    // When the event reached this process, in seconds of the application's monotonic clock (Scheduler::elapsed);
    // none where the tap cannot tell.
    std::optional<double> arrival = std::nullopt;
    Sequence sequence = Sequence::Clear; // of the user's key presses; Clear for our own

    // The same event, whenever it arrived.
    bool operator==(const TapEvent& other) const
    {
        return type == other.type && keyCode == other.keyCode && flags == other.flags && text == other.text &&
            own == other.own && sequence == other.sequence;
    }
};

// Sees every key press and mouse click of the user's session, before the front application does, and never changes
// or swallows them. Events are delivered on the main thread.
class KeyEventTap
{
public:
    using Handler = std::function<void(const TapEvent&)>;

    virtual ~KeyEventTap() = default;

    // Creates and enables the tap; false when it cannot be created (no permission, no display). A second call
    // replaces the handler of a running tap.
    virtual bool start(Handler handler) = 0;
    // Removes the tap; no handler call follows.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Enables a running tap again after a TapDisabled event.
    virtual void enable() = 0;
    // Delivers, before it returns, every event the system has already passed to the applications but the tap has
    // not delivered yet (a tap may receive them in batches). Nothing to do where events are never held back.
    virtual void deliverPending() { }
};

} // namespace zv
