#include "platform/x11/X11KeyPoster.h"

#include "platform/KeyCodes.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11KeyboardLayout.h"

#include <algorithm>
#include <utility>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

namespace zv {

namespace {

// Modifiers that are held, as opposed to the locks (Lock, Mod2 = Num Lock) that stay as the user set them.
constexpr int HeldModifierIndexes[] = {ShiftMapIndex, ControlMapIndex, Mod1MapIndex,
                                       Mod3MapIndex,  Mod4MapIndex,    Mod5MapIndex};

} // namespace

X11KeyPoster::X11KeyPoster(X11Display& display, X11KeyboardLayout& layout, Scheduler& scheduler)
    : m_display(display)
    , m_layout(layout)
    , m_scheduler(scheduler)
{
    if (!m_display.isOpen())
        return;
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
    m_hasXInput2 = XQueryExtension(m_display.display(), "XInputExtension", &opcode, &event, &error) &&
        XIQueryVersion(m_display.display(), &major, &minor) == Success;
}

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
    if (down)
        m_pasteSpacing.pressPosted(m_scheduler.elapsed());
    XTestFakeKeyEvent(m_display.display(), xKeyCode, down ? True : False,
                      m_spacing.delayBefore(xKeyCode, down) + std::exchange(m_pauseBeforeNext, 0));
}

void X11KeyPoster::tapOnDevice(int device, int xKeyCode, bool down)
{
    // XTEST's device events need only the device's id, not an open device.
    XDevice target {XID(device), 0, nullptr};
    XTestFakeDeviceKeyEvent(m_display.display(), &target, xKeyCode, down ? True : False, nullptr, 0,
                            m_spacing.delayBefore(xKeyCode, down));
}

int X11KeyPoster::keyForKeysym(unsigned long keysym) const
{
    return XKeysymToKeycode(m_display.display(), keysym);
}

const X11KeyPoster::ModifierMap& X11KeyPoster::modifierMap()
{
    if (m_modifierMapGeneration == m_layout.generation())
        return m_modifierMap;
    m_modifierMapGeneration = m_layout.generation();
    m_modifierMap = {};
    XModifierKeymap* map = XGetModifierMapping(m_display.display());
    if (!map)
        return m_modifierMap;
    for (int index = 0; index < int(m_modifierMap.size()); ++index) {
        for (int i = 0; i < map->max_keypermod; ++i) {
            if (const int key = map->modifiermap[index * map->max_keypermod + i])
                m_modifierMap[index].append(key);
        }
    }
    XFreeModifiermap(map);
    return m_modifierMap;
}

int X11KeyPoster::firstKeyOfModifier(int modifierIndex)
{
    const QList<int>& keys = modifierMap()[modifierIndex];
    return keys.isEmpty() ? 0 : keys.first();
}

QList<int> X11KeyPoster::modifierKeysForFlags(quint64 flags)
{
    const struct
    {
        quint64 flag;
        unsigned long keysym;
        int modifierIndex;
    } table[] = {
        {keys::CtrlFlag, XK_Control_L, ControlMapIndex},
        {keys::SuperFlag, XK_Super_L, Mod4MapIndex},
        {keys::AltFlag, XK_Alt_L, Mod1MapIndex},
        {keys::ShiftFlag, XK_Shift_L, ShiftMapIndex},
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

QList<int> X11KeyPoster::keyboardsOfCorePointer() const
{
    // XTEST posts to the master keyboard paired with this client's pointer; its slaves are the devices whose keys
    // make up its state.
    Display* display = m_display.display();
    int pointer = 0;
    if (!XIGetClientPointer(display, None, &pointer))
        return {};
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(display, XIAllDevices, &count);
    int master = 0;
    for (int i = 0; i < count; ++i) {
        if (devices[i].deviceid == pointer)
            master = devices[i].attachment;
    }
    QList<int> keyboards;
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard && devices[i].attachment == master && devices[i].enabled)
            keyboards.append(devices[i].deviceid);
    }
    XIFreeDeviceInfo(devices);
    return keyboards;
}

QList<X11KeyPoster::HeldKey> X11KeyPoster::devicesHolding(const QList<int>& keys) const
{
    QList<HeldKey> held;
    if (m_hasXInput2) {
        for (const int device : keyboardsOfCorePointer()) {
            XDevice target {XID(device), 0, nullptr};
            XDeviceState* state = XQueryDeviceState(m_display.display(), &target);
            if (!state)
                continue;
            auto* entry = state->data;
            for (int i = 0; i < state->num_classes; ++i) {
                if (entry->c_class == KeyClass) {
                    const auto* pressed = reinterpret_cast<XKeyState*>(entry);
                    for (const int key : keys) {
                        if (key < pressed->num_keys && (pressed->keys[key / 8] & (1 << (key % 8))))
                            held.append({key, device});
                    }
                }
                entry = reinterpret_cast<XInputClass*>(reinterpret_cast<char*>(entry) + entry->length);
            }
            XFreeDeviceState(state);
        }
    }
    // A key that no device owns up to (no XInput, a device gone meanwhile) is released through XTEST alone.
    for (const int key : keys) {
        if (std::none_of(held.begin(), held.end(), [key](const HeldKey& h) { return h.xKeyCode == key; }))
            held.append({key, 0});
    }
    return held;
}

QList<X11KeyPoster::HeldKey> X11KeyPoster::heldModifiers()
{
    // An insertion posts its keys in a quick series of calls, and the modifiers each call puts back are the ones the
    // next finds: the server is asked once for the series. Not for longer, since the user may let go meanwhile.
    const double now = m_scheduler.elapsed();
    if (m_heldAt >= 0 && now - m_heldAt < HeldModifiersReuseTime)
        return m_held;
    m_heldAt = now;
    char pressed[32] = {};
    XQueryKeymap(m_display.display(), pressed);
    std::copy(std::begin(pressed), std::end(pressed), m_coreKeys.begin());
    QList<int> down;
    for (const int index : HeldModifierIndexes) {
        for (const int key : modifierMap()[index]) {
            if ((pressed[key / 8] & (1 << (key % 8))) && !down.contains(key))
                down.append(key);
        }
    }
    m_held = down.isEmpty() ? QList<HeldKey> {} : devicesHolding(down);
    return m_held;
}

QList<X11KeyPoster::HeldKey> X11KeyPoster::releaseHeldModifiers()
{
    const QList<HeldKey> held = heldModifiers();
    for (const HeldKey& key : held) {
        if (key.device)
            tapOnDevice(key.device, key.xKeyCode, false);
        else
            tap(key.xKeyCode, false);
    }
    return held;
}

void X11KeyPoster::pressAgain(const QList<HeldKey>& keys)
{
    // Each device ends as it began. A key whose device is not known stays up: pressed through XTEST, it could
    // outlast the user's key.
    for (const HeldKey& key : keys) {
        if (key.device)
            tapOnDevice(key.device, key.xKeyCode, true);
    }
}

void X11KeyPoster::postChord(int xKeyCode, const QList<int>& modifierKeys, unsigned long pauseBeforeKey)
{
    for (const int key : modifierKeys)
        tap(key, true);
    letGoIfStranded(xKeyCode);
    m_pauseBeforeNext = pauseBeforeKey;
    tap(xKeyCode, true);
    tap(xKeyCode, false);
    for (auto it = modifierKeys.rbegin(); it != modifierKeys.rend(); ++it)
        tap(*it, false);
}

// A key whose press reached the application while its release went to a grab (the keyboard hold's) is still down
// on the core keyboard, which takes a press of a key it holds for a doubled press and drops it. It is let go there
// first: a release through XTEST reaches the core keyboard although XTEST's own device never pressed the key, and
// the application, which saw the press, gets the release it was owed.
void X11KeyPoster::letGoIfStranded(int xKeyCode)
{
    if (xKeyCode < 0 || xKeyCode >= int(m_coreKeys.size()) * 8)
        return;
    char& keys = m_coreKeys[xKeyCode / 8];
    const char key = char(1 << (xKeyCode % 8));
    if (!(keys & key))
        return;
    tap(xKeyCode, false);
    keys = char(keys & ~key);
}

void X11KeyPoster::postKey(int keyCode, quint64 flags)
{
    const auto xKey = keys::xKeyCode(keyCode);
    if (!isAvailable() || !xKey)
        return;
    const QList<HeldKey> held = releaseHeldModifiers();
    postChord(*xKey, modifierKeysForFlags(flags));
    pressAgain(held);
    m_display.flush();
}

void X11KeyPoster::postPaste()
{
    if (!isAvailable())
        return;
    const QList<HeldKey> held = releaseHeldModifiers();
    postChord(keys::InsertXKeyCode, modifierKeysForFlags(keys::ShiftFlag),
              m_pasteSpacing.delayBeforeChord(m_scheduler.elapsed(), m_frontProcess));
    pressAgain(held);
    m_display.flush();
}

void X11KeyPoster::postText(const QString& text)
{
    if (!isAvailable() || text.isEmpty())
        return;
    // Keymap changes that have arrived but not been read yet (ours included) must reach the layout first.
    m_display.processEvents();
    const QList<HeldKey> held = releaseHeldModifiers();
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
        KeySym mapping[2] = {keysym, keysym};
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
