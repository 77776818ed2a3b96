#include "platform/x11/X11KeyboardHold.h"

#include "platform/x11/X11Display.h"

#include <algorithm>
#include <cstring>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

namespace zv {

X11KeyboardHold::X11KeyboardHold(X11Display& control)
    : m_control(control)
{
    if (!control.isOpen() || !control.hasXTest())
        return;
    Display* connection = XOpenDisplay(control.displayName().toLocal8Bit().constData());
    if (!connection)
        return;
    // The extensions are looked up here, on the main thread, before the connection moves to its thread.
    int event = 0, error = 0, major = 2, minor = 0, xtestMajor = 0, xtestMinor = 0;
    if (!XQueryExtension(connection, "XInputExtension", &m_xinputOpcode, &event, &error) ||
        XIQueryVersion(connection, &major, &minor) != Success ||
        !XTestQueryExtension(connection, &event, &error, &xtestMajor, &xtestMinor)) {
        XCloseDisplay(connection);
        return;
    }
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        XCloseDisplay(connection);
        return;
    }
    X11Display::routeErrorsOf(connection);
    m_connection = connection;
    m_thread = std::thread([this] { run(); });
}

X11KeyboardHold::~X11KeyboardHold()
{
    if (!m_connection)
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    wake();
    m_thread.join();
    X11Display::stopRoutingErrorsOf(m_connection);
    XCloseDisplay(m_connection);
    close(m_wakeFd);
}

bool X11KeyboardHold::hold()
{
    if (!m_connection)
        return false;
    std::unique_lock lock(m_mutex);
    m_wanted = true;
    const unsigned long ask = ++m_asks;
    wake();
    if (m_answered.wait_for(lock, GrabWait, [&] { return m_answers >= ask; }))
        return m_answer;
    m_wanted = false; // a grab that comes after all ends at once
    wake();
    return false;
}

void X11KeyboardHold::release()
{
    if (!m_connection)
        return;
    // Our own keys posted so far are carried out before the user's are posted again on the other connection.
    XSync(m_control.display(), False);
    {
        const std::lock_guard lock(m_mutex);
        m_wanted = false;
    }
    wake();
}

void X11KeyboardHold::wake()
{
    const quint64 one = 1;
    [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
}

void X11KeyboardHold::run()
{
    while (true) {
        int timeout = -1;
        if (!m_grabbed.empty()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now());
            timeout = int(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
        }
        pollfd fds[2] = {{ConnectionNumber(m_connection), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        XFlush(m_connection);
        poll(fds, 2, timeout);
        if (fds[1].revents & POLLIN) {
            quint64 count = 0;
            [[maybe_unused]] const auto read = ::read(m_wakeFd, &count, sizeof count);
        }
        keepQueuedKeys();

        std::unique_lock lock(m_mutex);
        if (m_quit) {
            lock.unlock();
            ungrabAndHandOn();
            return;
        }
        const bool overdue = !m_grabbed.empty() && Clock::now() >= m_deadline;
        if (!m_grabbed.empty() && (!m_wanted || overdue)) {
            m_wanted = m_wanted && !overdue;
            lock.unlock();
            ungrabAndHandOn();
        } else if (m_wanted && m_answers < m_asks) {
            const unsigned long ask = m_asks;
            lock.unlock();
            const bool held = !m_grabbed.empty() || grabKeyboards();
            lock.lock();
            m_answers = ask;
            m_answer = held;
            m_wanted = m_wanted && held;
            lock.unlock();
            m_answered.notify_all();
        }
    }
}

// Slave keyboards that are the user's: attached and enabled, and not XTEST's, which our own keys come from.
std::vector<int> X11KeyboardHold::userKeyboards() const
{
    std::vector<int> keyboards;
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(m_connection, XIAllDevices, &count);
    for (int i = 0; i < count; ++i) {
        if (devices[i].use == XISlaveKeyboard && devices[i].enabled && !std::strstr(devices[i].name, "XTEST"))
            keyboards.push_back(devices[i].deviceid);
    }
    XIFreeDeviceInfo(devices);
    return keyboards;
}

bool X11KeyboardHold::grabKeyboards()
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_KeyPress);
    XISetMask(bits, XI_KeyRelease);
    XIEventMask mask {XIAllDevices, int(sizeof bits), bits};
    const Window root = DefaultRootWindow(m_connection);
    for (const int device : userKeyboards()) {
        mask.deviceid = device;
        if (XIGrabDevice(m_connection, device, root, CurrentTime, None, XIGrabModeAsync, XIGrabModeAsync, False,
                         &mask) != Success) {
            // A keyboard that goes on typing into the application would put its keys out of order: all or none.
            ungrabAndHandOn();
            return false;
        }
        m_grabbed.push_back(device);
    }
    m_deadline = Clock::now() + LongestHold;
    return !m_grabbed.empty();
}

void X11KeyboardHold::keepQueuedKeys()
{
    while (XPending(m_connection)) {
        XEvent event;
        XNextEvent(m_connection, &event);
        XGenericEventCookie& cookie = event.xcookie;
        if (cookie.type != GenericEvent || cookie.extension != m_xinputOpcode || !XGetEventData(m_connection, &cookie))
            continue;
        if (cookie.evtype == XI_KeyPress || cookie.evtype == XI_KeyRelease) {
            const auto* key = static_cast<const XIDeviceEvent*>(cookie.data);
            m_kept.push_back({key->sourceid, key->detail, cookie.evtype == XI_KeyPress});
        }
        XFreeEventData(m_connection, &cookie);
    }
}

std::vector<int> X11KeyboardHold::modifierKeys() const
{
    std::vector<int> keys;
    XModifierKeymap* map = XGetModifierMapping(m_connection);
    if (!map)
        return keys;
    for (int i = 0; i < 8 * map->max_keypermod; ++i) {
        if (map->modifiermap[i])
            keys.push_back(map->modifiermap[i]);
    }
    XFreeModifiermap(map);
    return keys;
}

void X11KeyboardHold::ungrabAndHandOn()
{
    for (const int device : m_grabbed)
        XIUngrabDevice(m_connection, device, CurrentTime);
    m_grabbed.clear();
    XSync(m_connection, False);
    keepQueuedKeys();
    if (m_kept.empty())
        return;
    // A modifier held since before the hold and let go during it is up on its device by now, while the keys typed
    // before its release need it: it goes down again first, and its kept release lets it go.
    const std::vector<int> modifiers = modifierKeys();
    std::vector<std::pair<int, int>> seen; // device, key
    std::vector<Kept> first;
    for (const Kept& key : m_kept) {
        const std::pair<int, int> id {key.device, key.xKeyCode};
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
            continue;
        seen.push_back(id);
        if (!key.down && std::find(modifiers.begin(), modifiers.end(), key.xKeyCode) != modifiers.end())
            first.push_back({key.device, key.xKeyCode, true});
    }
    for (const Kept& key : first)
        post(key);
    for (const Kept& key : m_kept)
        post(key);
    m_kept.clear();
    XFlush(m_connection);
}

void X11KeyboardHold::post(const Kept& key)
{
    // XTEST's device events need only the device's id, not an open device.
    XDevice device {XID(key.device), 0, nullptr};
    XTestFakeDeviceKeyEvent(m_connection, &device, key.xKeyCode, key.down ? True : False, nullptr, 0,
                            m_spacing.delayBefore(key.xKeyCode, key.down));
}

} // namespace zv
