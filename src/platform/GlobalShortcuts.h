#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>

namespace zv {

// Shortcuts that the desktop itself binds for this program, whichever window has the keyboard (the global
// shortcuts portal of a Wayland desktop). The desktop has the last word: it may show its own dialog, take other
// combinations than the ones preferred, or refuse. Everything is asynchronous: bind() returns at once and the
// desktop's answer arrives as stateChanged(); activations arrive on the main thread.
class GlobalShortcuts : public QObject
{
    Q_OBJECT
public:
    struct Shortcut
    {
        QString id; // the program's own name for it, stable across runs
        QString description; // what the desktop's dialog shows
        // The combination the user chose, in the system's key codes and flags (keys::KeyCode, keys::ShiftFlag ...);
        // a key code below 0: none preferred.
        int keyCode = -1;
        quint64 flags = 0;
        friend bool operator==(const Shortcut&, const Shortcut&) = default;
    };
    // A shortcut as the desktop reports it bound.
    struct Binding
    {
        QString id;
        // How the desktop says it is triggered ("Ctrl+Shift+Space"); empty when it says nothing.
        QString triggerDescription;
        friend bool operator==(const Binding&, const Binding&) = default;
    };
    enum class State {
        Idle, // nothing asked yet
        Binding, // the desktop was asked and has not answered (its dialog may be open)
        Bound, // the desktop answered: bindings() lists what it bound, possibly fewer than asked, possibly none
        Refused, // the user cancelled the desktop's dialog, or the desktop refused
        Missing, // the desktop offers no global shortcuts to programs
    };

    using QObject::QObject;

    virtual State state() const = 0;
    virtual QList<Binding> bindings() const = 0;
    // Binds `shortcuts`, in place of what an earlier call bound.
    virtual void bind(const QList<Shortcut>& shortcuts) = 0;

    // Whether a press of shortcut `id` reaches the program: not where the desktop offers no shortcuts, refused
    // them or left this one out. Until the desktop has answered it is taken as reaching, so that a desktop with
    // the portal does not flash the commands to bind at every start.
    bool reaches(const QString& id) const
    {
        switch (state()) {
        case State::Idle:
        case State::Binding:
            return true;
        case State::Bound: {
            const QList<Binding> bound = bindings();
            return std::any_of(bound.begin(), bound.end(), [&id](const Binding& b) { return b.id == id; });
        }
        case State::Refused:
        case State::Missing:
            return false;
        }
        return false;
    }

Q_SIGNALS:
    // The user pressed the bound combination of shortcut `id`.
    void activated(const QString& id);
    // state() or bindings() changed (the desktop's dialog, or the user in the desktop's settings).
    void stateChanged();
};

} // namespace zv
