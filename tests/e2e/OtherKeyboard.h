#pragma once

// The X server's own keyboard device, pressed through XTEST's device events. Keys held there are held on another
// device than the XTEST keyboard that xdotool and the program post through, as a physical keyboard's keys are.
// Include after Qt headers: Xlib's macros break them.

#include <QList>
#include <QString>

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace zv::e2e {

class OtherKeyboard
{
public:
    OtherKeyboard()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        int major = 2, minor = 0;
        if (XIQueryVersion(m_display, &major, &minor) != Success)
            return;
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
        for (int i = 0; i < count && !m_device; ++i) {
            if (isKeyboard(devices[i]) && !std::strstr(devices[i].name, "XTEST"))
                m_device = devices[i].deviceid;
        }
        XIFreeDeviceInfo(devices);
    }
    ~OtherKeyboard()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    OtherKeyboard(const OtherKeyboard&) = delete;
    OtherKeyboard& operator=(const OtherKeyboard&) = delete;

    bool isAvailable() const { return m_device != 0; }
    // Whether a client holds the keyboard with a grab of its own: it floats off its master meanwhile.
    bool isHeld() const
    {
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(m_display, m_device, &count);
        const bool floating = count > 0 && info[0].use == XIFloatingSlave;
        XIFreeDeviceInfo(info);
        return floating;
    }

    void press(KeySym keysym) { send(keysym, true); }
    void release(KeySym keysym) { send(keysym, false); }
    void tap(KeySym keysym)
    {
        press(keysym);
        release(keysym);
    }

private:
    // A slave keyboard, or one that floats off its master while a client has grabbed it.
    static bool isKeyboard(const XIDeviceInfo& device)
    {
        if (device.use == XISlaveKeyboard)
            return true;
        if (device.use != XIFloatingSlave)
            return false;
        for (int i = 0; i < device.num_classes; ++i) {
            if (device.classes[i]->type == XIKeyClass)
                return true;
        }
        return false;
    }

    void send(KeySym keysym, bool down)
    {
        XDevice device {XID(m_device), 0, nullptr};
        XTestFakeDeviceKeyEvent(m_display, &device, XKeysymToKeycode(m_display, keysym), down ? True : False, nullptr,
                                0, CurrentTime);
        XSync(m_display, False);
    }

    Display* m_display = nullptr;
    int m_device = 0;
};

// Presses `text` on the server's own keyboard device, one key every `msPerKey`, as a user types on a physical
// keyboard. Only characters that one unshifted key types.
inline void typeOnKeyboard(OtherKeyboard& keyboard, const QString& text, int msPerKey)
{
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < text.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(msPerKey * i));
        keyboard.tap(text[i] == ' ' ? XK_space : text[i] == ';' ? XK_semicolon : KeySym(text[i].toLatin1()));
    }
}

// One key of a text typed on it, with Shift held where the character needs it.
struct Stroke
{
    KeySym keysym;
    bool shifted = false;
};

inline QList<Stroke> strokesFor(const QString& text)
{
    QList<Stroke> strokes;
    for (const QChar c : text) {
        if (c == ' ')
            strokes.append(Stroke {XK_space});
        else if (c == ';')
            strokes.append(Stroke {XK_semicolon});
        else
            strokes.append(Stroke {KeySym(c.toLower().toLatin1()), c.isUpper()});
    }
    return strokes;
}

inline void typeStrokes(OtherKeyboard& keyboard, const QList<Stroke>& strokes, int msPerKey)
{
    const auto start = std::chrono::steady_clock::now();
    for (qsizetype i = 0; i < strokes.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(msPerKey * i));
        if (strokes[i].shifted)
            keyboard.press(XK_Shift_L);
        keyboard.tap(strokes[i].keysym);
        if (strokes[i].shifted)
            keyboard.release(XK_Shift_L);
    }
}

} // namespace zv::e2e
