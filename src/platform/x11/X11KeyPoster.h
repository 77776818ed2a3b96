#pragma once

#include "core/Scheduler.h"
#include "platform/KeyPoster.h"

#include <QHash>
#include <QList>

namespace zv {

class X11Display;
class X11KeyboardLayout;

// Posts keys through XTEST on the control connection, whose FakeInput requests the X11 tap recognises as ours.
// Key codes go to the key at the same position on a PC keyboard. Characters that no key of the current group
// types are typed on a spare key code mapped to them for a moment.
class X11KeyPoster final : public KeyPoster
{
public:
    // How long a spare key code keeps its character after its last use. Toolkits read the changed keymap only
    // when they translate the key press, which a busy application does late; until then the mapping must stay.
    static constexpr double SpareKeyRestoreDelay = 0.25;

    X11KeyPoster(X11Display& display, X11KeyboardLayout& layout, Scheduler& scheduler);
    ~X11KeyPoster() override;

    bool isAvailable() const;

    void postKey(int keyCode, quint64 flags) override;
    void postText(const QString& text) override;
    void postPaste() override;

private:
    void postChord(int xKeyCode, const QList<int>& modifierKeys);
    void typeCharacter(char32_t character);
    void typeOnSpareKey(unsigned long keysym);
    QList<int> releaseHeldModifiers();
    void pressAgain(const QList<int>& keys);
    void tap(int xKeyCode, bool down);
    int keyForKeysym(unsigned long keysym) const;
    int firstKeyOfModifier(int modifierIndex) const;
    QList<int> modifierKeysForFlags(quint64 flags) const;
    void findSpareKeys();
    void restoreSpareKeys();

    X11Display& m_display;
    X11KeyboardLayout& m_layout;
    Scheduler& m_scheduler;
    QList<int> m_spareKeys;
    int m_nextSpare = 0;
    QHash<int, unsigned long> m_mappedSpares; // spare key code → the keysym it carries now
    Scheduler::TimerId m_restoreTimer = 0;
};

} // namespace zv
