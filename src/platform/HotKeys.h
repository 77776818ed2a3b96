#pragma once

#include <QtGlobal>

#include <functional>

namespace zv {

// Session-wide keyboard shortcuts that reach this process whichever application has the keyboard. Key codes and
// flags are the system's own (keys::KeyCode, keys::ShiftFlag ...); each shortcut is known by a number its owner
// chooses. Presses are delivered on the main thread.
class HotKeys
{
public:
    using Handler = std::function<void(int id)>;

    virtual ~HotKeys() = default;

    // Takes the combination for `id`, replacing what `id` held before. False when another client already holds
    // it or it cannot be taken at all (no such key, no display); `id` then holds nothing.
    virtual bool registerHotKey(int id, int keyCode, quint64 flags) = 0;
    // Gives the combination of `id` back; nothing happens when `id` holds none.
    virtual void unregisterHotKey(int id) = 0;
    // `handler` runs with the id of each registered combination the user presses; replaces an earlier handler.
    virtual void setHandler(Handler handler) = 0;
};

} // namespace zv
