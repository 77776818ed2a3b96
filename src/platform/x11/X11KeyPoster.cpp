#include "platform/x11/X11KeyPoster.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11KeyboardLayout.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace zv {

namespace {

// Modifiers that are held, as opposed to the locks (Lock, Mod2 = Num Lock) that stay as the user set them.
constexpr int HeldModifierIndexes[] = { ShiftMapIndex, ControlMapIndex, Mod1MapIndex,
                                        Mod3MapIndex,  Mod4MapIndex,    Mod5MapIndex };

} // namespace

X11KeyPoster::X11KeyPoster(X11Display& display, X11KeyboardLayout& layout, Scheduler& scheduler)
    : m_display(display)
    , m_layout(layout)
    , m_scheduler(scheduler)
{ }

X11KeyPoster::~X11KeyPoster()
{
    m_scheduler.cancel(m_restoreTimer);
    restoreSpareKeys();
}

bool X11KeyPoster::isAvailable() const
{
    return m_display.isOpen() && m_display.hasXTest();
}

void X11KeyPoster::tap(int xKeyCode, bool down)
{
    XTestFakeKeyEvent(m_display.display(), xKeyCode, down ? True : False, CurrentTime);
}

int X11KeyPoster::keyForKeysym(unsigned long keysym) const
{
    return XKeysymToKeycode(m_display.display(), keysym);
}

int X11KeyPoster::firstKeyOfModifier(int modifierIndex) const
{
    XModifierKeymap* map = XGetModifierMapping(m_display.display());
    if (!map)
        return 0;
    int key = 0;
    for (int i = 0; i < map->max_keypermod && !key; ++i)
        key = map->modifiermap[modifierIndex * map->max_keypermod + i];
    XFreeModifiermap(map);
    return key;
}

QList<int> X11KeyPoster::modifierKeysForFlags(quint64 flags) const
{
    // Command ↔ Ctrl, Control ↔ Super, Option ↔ Alt, Shift ↔ Shift.
    const struct
    {
        quint64 flag;
        unsigned long keysym;
        int modifierIndex;
    } table[] = {
        { keys::CommandFlag, XK_Control_L, ControlMapIndex },
        { keys::ControlFlag, XK_Super_L, Mod4MapIndex },
        { keys::OptionFlag, XK_Alt_L, Mod1MapIndex },
        { keys::ShiftFlag, XK_Shift_L, ShiftMapIndex },
    };
    QList<int> result;
    for (const auto& entry : table) {
        if (!(flags & entry.flag))
            continue;
        int key = keyForKeysym(entry.keysym);
        if (!key)
            key = firstKeyOfModifier(entry.modifierIndex);
        if (key)
            result.append(key);
    }
    return result;
}

QList<int> X11KeyPoster::releaseHeldModifiers()
{
    Display* display = m_display.display();
    char pressed[32] = {};
    XQueryKeymap(display, pressed);
    XModifierKeymap* map = XGetModifierMapping(display);
    QList<int> held;
    if (map) {
        for (const int index : HeldModifierIndexes) {
            for (int i = 0; i < map->max_keypermod; ++i) {
                const int key = map->modifiermap[index * map->max_keypermod + i];
                if (key && (pressed[key / 8] & (1 << (key % 8))) && !held.contains(key))
                    held.append(key);
            }
        }
        XFreeModifiermap(map);
    }
    for (const int key : held)
        tap(key, false);
    return held;
}

void X11KeyPoster::pressAgain(const QList<int>& keys)
{
    for (const int key : keys)
        tap(key, true);
}

void X11KeyPoster::postChord(int xKeyCode, const QList<int>& modifierKeys)
{
    for (const int key : modifierKeys)
        tap(key, true);
    tap(xKeyCode, true);
    tap(xKeyCode, false);
    for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it)
        tap(*it, false);
}

void X11KeyPoster::postKey(int keyCode, quint64 flags)
{
    const auto xKey = keys::xKeyCode(keyCode);
    if (!isAvailable() || !xKey)
        return;
    const QList<int> held = releaseHeldModifiers();
    postChord(*xKey, modifierKeysForFlags(flags));
    pressAgain(held);
    m_display.flush();
}

void X11KeyPoster::postPaste()
{
    if (!isAvailable())
        return;
    const QList<int> held = releaseHeldModifiers();
    postChord(keys::InsertXKeyCode, modifierKeysForFlags(keys::ShiftFlag));
    pressAgain(held);
    m_display.flush();
}

void X11KeyPoster::postText(const QString& text)
{
    if (!isAvailable() || text.isEmpty())
        return;
    // Keymap changes that have arrived but not been read yet (ours included) must reach the layout first.
    m_display.processEvents();
    const QList<int> held = releaseHeldModifiers();
    const QList<uint> characters = text.toUcs4();
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t character = characters[i];
        if (character == '\r' || character == '\n') {
            // A line break is Shift-Return, which editors take as a line break and forms do not take as "send".
            postChord(*keys::xKeyCode(keys::Return), modifierKeysForFlags(keys::ShiftFlag));
            if (character == '\r' && i + 1 < characters.size() && characters[i + 1] == '\n')
                ++i;
        } else if (character == '\t') {
            postChord(*keys::xKeyCode(keys::Tab), {});
        } else {
            typeCharacter(character);
        }
    }
    pressAgain(held);
    m_display.flush();
}

void X11KeyPoster::typeCharacter(char32_t character)
{
    xkb_keysym_t keysym = xkb_utf32_to_keysym(character);
    if (keysym == XKB_KEY_NoSymbol)
        return;
    const auto stroke = m_layout.strokeForKeysym(keysym);
    // What the layout believes about our spare key codes may lag behind our remapping: never type on them
    // without mapping them first.
    if (!stroke || m_spareKeys.contains(stroke->xKeyCode)) {
        typeOnSpareKey(keysym);
        return;
    }
    QList<int> modifiers;
    if (stroke->modifiers & ShiftMask)
        modifiers.append(firstKeyOfModifier(ShiftMapIndex));
    if (stroke->modifiers & Mod5Mask)
        modifiers.append(firstKeyOfModifier(Mod5MapIndex));
    modifiers.removeAll(0);
    postChord(stroke->xKeyCode, modifiers);
}

void X11KeyPoster::findSpareKeys()
{
    Display* display = m_display.display();
    int min = 0, max = 0, perKey = 0;
    XDisplayKeycodes(display, &min, &max);
    KeySym* syms = XGetKeyboardMapping(display, min, max - min + 1, &perKey);
    if (!syms)
        return;
    // From the top: the highest key codes are the ones no physical keyboard sends.
    for (int key = max; key >= min && m_spareKeys.size() < 8; --key) {
        bool empty = true;
        for (int i = 0; i < perKey && empty; ++i)
            empty = syms[(key - min) * perKey + i] == NoSymbol;
        if (empty)
            m_spareKeys.append(key);
    }
    XFree(syms);
}

void X11KeyPoster::typeOnSpareKey(unsigned long keysym)
{
    if (m_spareKeys.isEmpty())
        findSpareKeys();
    if (m_spareKeys.isEmpty())
        return;
    // A character typed a moment ago still has its key; otherwise take the next spare key in turn, so that a
    // key press the application has not translated yet keeps its character.
    int key = m_mappedSpares.key(keysym, 0);
    if (!key) {
        key = m_spareKeys[m_nextSpare++ % m_spareKeys.size()];
        KeySym mapping[2] = { keysym, keysym };
        XChangeKeyboardMapping(m_display.display(), key, 2, mapping, 1);
        XSync(m_display.display(), False);
        m_mappedSpares.insert(key, keysym);
    }
    postChord(key, {});
    m_scheduler.cancel(m_restoreTimer);
    m_restoreTimer = m_scheduler.after(SpareKeyRestoreDelay, [this] {
        m_restoreTimer = 0;
        restoreSpareKeys();
    });
}

void X11KeyPoster::restoreSpareKeys()
{
    if (m_mappedSpares.isEmpty() || !m_display.isOpen())
        return;
    for (const int key : m_mappedSpares.keys()) {
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display.display(), key, 1, &none, 1);
    }
    m_mappedSpares.clear();
    m_display.flush();
}

} // namespace zv
