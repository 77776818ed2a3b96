#pragma once

// The X server's own keyboard device, pressed through XTEST's device events. Keys held there are held on another
// device than the XTEST keyboard that xdotool and the program post through, as a physical keyboard's keys are.
// Include after Qt headers: Xlib's macros break them.

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstring>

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

} // namespace zv::e2e
