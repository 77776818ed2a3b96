#pragma once

#include <QString>
#include <QtGlobal>

namespace zv {

// Posts keyboard events to the application that has the keyboard focus, marked so that this process's own
// KeyEventTap reports them as own. Every call posts at once, without pauses between events; events reach the
// application in posting order.
class KeyPoster
{
public:
    virtual ~KeyPoster() = default;

    // A key-down and key-up pair of the key at the position of `keyCode` (keys::KeyCode), with exactly the
    // modifiers of `flags` held (modifiers the user still holds are released around it and restored).
    virtual void postKey(int keyCode, quint64 flags) = 0;
    // Types `text` character by character, whatever keys the current layout needs for it; a line break (LF, CR or
    // CR LF) as Shift-Return, a tab as the Tab key.
    virtual void postText(const QString& text) = 0;
    // The platform's "paste the clipboard" keystroke.
    virtual void postPaste() = 0;
};

} // namespace zv
