#pragma once

#include "core/Scheduler.h"
#include "platform/KeyPoster.h"
#include "platform/x11/PasteChordSpacing.h"
#include "platform/x11/RepeatedKeySpacing.h"

#include <QHash>
#include <QList>

#include <array>
#include <functional>

namespace zv {

class X11Display;
class X11KeyboardLayout;

// Posts keys through XTEST on the control connection, whose FakeInput requests the X11 tap recognises as ours.
// Key codes go to the key at the same position on a PC keyboard. Characters that no key of the current group
// types are typed on a spare key code mapped to them for a moment.
//
// The server keeps the pressed keys of every keyboard device apart (the physical keyboards and the XTEST device
// that posted keys come from) and drops a press of a modifier that the same device already holds. So a modifier
// the user holds is released and pressed again on the device that holds it, never on the XTEST device: pressed
// there, it would stay down after the user lets go of the real key, and swallow the next posted press of it.
class X11KeyPoster final : public KeyPoster
{
public:
    // How long a spare key code keeps its character after its last use. Toolkits read the changed keymap only
    // when they translate the key press, which a busy application does late; until then the mapping must stay.
    static constexpr double SpareKeyRestoreDelay = 0.25;
    // How long the held modifiers that the server reported are taken as still held.
    static constexpr double HeldModifiersReuseTime = 0.002;

    X11KeyPoster(X11Display& display, X11KeyboardLayout& layout, Scheduler& scheduler);
    ~X11KeyPoster() override;

    bool isAvailable() const;

    // The process of the window in front, for what the paste chord needs there.
    void setFrontProcess(std::function<qint64()> frontProcess) { m_frontProcess = std::move(frontProcess); }

    void postKey(int keyCode, quint64 flags) override;
    void postText(const QString& text) override;
    void postPaste() override;

private:
    // A modifier key held down on one keyboard device (0: a device that cannot be told).
    struct HeldKey
    {
        int xKeyCode = 0;
        int device = 0;
    };

    // `pauseBeforeKey`: an XTEST delay in milliseconds before the key's press, after its modifiers'.
    void postChord(int xKeyCode, const QList<int>& modifierKeys, unsigned long pauseBeforeKey = 0);
    void letGoIfStranded(int xKeyCode);
    void typeCharacter(char32_t character);
    void typeOnSpareKey(unsigned long keysym);
    QList<HeldKey> heldModifiers();
    QList<HeldKey> releaseHeldModifiers();
    QList<HeldKey> devicesHolding(const QList<int>& keys) const;
    QList<int> keyboardsOfCorePointer() const;
    using ModifierMap = std::array<QList<int>, 8>; // keys of Shift, Lock, Control, Mod1 ... Mod5
    const ModifierMap& modifierMap();
    void pressAgain(const QList<HeldKey>& keys);
    void tap(int xKeyCode, bool down);
    void tapOnDevice(int device, int xKeyCode, bool down);
    int keyForKeysym(unsigned long keysym) const;
    int firstKeyOfModifier(int modifierIndex);
    QList<int> modifierKeysForFlags(quint64 flags);
    void findSpareKeys();
    void restoreSpareKeys();

    X11Display& m_display;
    X11KeyboardLayout& m_layout;
    Scheduler& m_scheduler;
    bool m_hasXInput2 = false;
    ModifierMap m_modifierMap; // read again when the layout changes
    QList<HeldKey> m_held; // what heldModifiers() found at m_heldAt (Scheduler::elapsed)
    std::array<char, 32> m_coreKeys {}; // the core keyboard's keys down, as the same query found them
    double m_heldAt = -1;
    int m_modifierMapGeneration = -1;
    QList<int> m_spareKeys;
    int m_nextSpare = 0;
    QHash<int, unsigned long> m_mappedSpares; // spare key code → the keysym it carries now
    Scheduler::TimerId m_restoreTimer = 0;
    RepeatedKeySpacing m_spacing; // a key pressed again right after its release comes a moment later
    PasteChordSpacing m_pasteSpacing; // a paste chord right after other keys comes a moment later to Qt WebEngine
    std::function<qint64()> m_frontProcess;
    unsigned long m_pauseBeforeNext = 0; // an XTEST delay for the next event posted, in milliseconds
};

} // namespace zv
