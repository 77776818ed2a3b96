#pragma once

#include "platform/InputMethodEngine.h"

#include <QString>

#include <memory>

namespace zv {

// The engine as the compositor's own input method, where no input method framework such as IBus runs (sway and
// other wlroots compositors): a client of the input method protocol (input-method-unstable-v2) on a Wayland
// connection of its own. It grabs the seat's keyboard to see every key, turns the keys into characters with the
// keymap the compositor hands over, passes the keys it does not use on through a virtual keyboard
// (virtual-keyboard-unstable-v1) and edits the focused field with the protocol's commits. Only one input method
// serves a seat: when another holds it, the engine runs but is not chosen, and anotherHoldsTheSeat() says so.
// Everything runs on the main thread, through Qt's event loop.
class WaylandInputMethod final : public InputMethodEngine
{
public:
    // `display` names the compositor's socket; empty: WAYLAND_DISPLAY.
    explicit WaylandInputMethod(QString display = {});
    ~WaylandInputMethod() override;
    WaylandInputMethod(const WaylandInputMethod&) = delete;
    WaylandInputMethod& operator=(const WaylandInputMethod&) = delete;

    // False when no compositor answers or it offers no input method protocol (GNOME, KDE).
    bool start(Handler handler) override;
    void stop() override;
    bool isRunning() const override;
    // The compositor made this program the seat's input method.
    bool isChosen() const override;
    bool isListed() const override { return isRunning(); }
    InputField field() const override;
    InputMethodFramework framework() const override { return InputMethodFramework::Compositor; }
    bool anotherHoldsTheSeat() const override;

    void deleteBeforeCaret(int characters) override;
    void commit(const QString& text) override;
    void postKey(int keyCode, quint64 flags) override;
    void replay(const InputMethodKey& key) override;
    // The protocol has no word for a field having taken keys: the expander's own wait applies.
    // The protocol has no word for a key that has reached the field.
    bool requestLanded() override { return false; }

    // Why start() failed, for the log.
    QString failure() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace zv
