#include "platform/x11/X11KeyboardHold.h"

#include "platform/x11/X11Display.h"

#include <algorithm>
#include <cstring>
#include <utility>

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
    // XInput 2.2 for raw key events while no grab is active.
    int event = 0, error = 0, major = 2, minor = 2, xtestMajor = 0, xtestMinor = 0;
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

void X11KeyboardHold::ask()
{
    if (!m_connection)
        return;
    const std::lock_guard lock(m_mutex);
    askLocked();
}

// A hold wanted and answered stays until released or overdue: asking again would only wait for the same answer.
void X11KeyboardHold::askLocked()
{
    if (m_wanted)
        return;
    m_wanted = true;
    ++m_asks;
    wake();
}

bool X11KeyboardHold::isAnswered() const
{
    if (!m_connection)
        return true;
    const std::lock_guard lock(m_mutex);
    return m_answers >= m_asks;
}

bool X11KeyboardHold::hold()
{
    if (!m_connection)
        return false;
    std::unique_lock lock(m_mutex);
    askLocked();
    const unsigned long ask = m_asks;
    if (m_answered.wait_for(lock, GrabWait, [&] { return m_answers >= ask; }))
        return m_answer && m_wanted;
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
        // An ask still unanswered is dropped: nobody waits for it any more.
        if (m_answers < m_asks) {
            m_answers = m_asks;
            m_answer = false;
        }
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
        if (m_grabbed.empty())
            settleAfterHold();

        std::unique_lock lock(m_mutex);
        if (m_quit) {
            lock.unlock();
            handOnAndUngrab();
            letGoOfModifiersLeftDown();
            return;
        }
        const bool overdue = !m_grabbed.empty() && Clock::now() >= m_deadline;
        if (!m_grabbed.empty() && (!m_wanted || overdue)) {
            m_wanted = m_wanted && !overdue;
            lock.unlock();
            handOnAndUngrab();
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
            handOnAndUngrab();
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
            m_kept.push_back({key->detail, cookie.evtype == XI_KeyPress});
        } else if (cookie.evtype == XI_RawKeyRelease) {
            m_keyReleased = true;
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

// While grabbed, a keyboard floats off its master: the master, whose state the applications see, never learns of
// the keys it sends, while the keyboard's own state does. Kept keys posted again on that keyboard after the
// ungrab are judged by its own state: a modifier pressed during the hold counts as already down and is dropped,
// and a release that comes between the ungrab and the posting is dropped by the master, leaving the key down
// there and the next press of it taken for a repeat. So they go out on XTEST's keyboard, which applications and
// our own key tap take for any other (the tap tells this process's keys by their connection), and they go out
// while the user's keyboards are still held, so that no key typed meanwhile can come between.
void X11KeyboardHold::handOnAndUngrab()
{
    do {
        XSync(m_connection, False);
        keepQueuedKeys();
    } while (postKept());
    letGoOfKeysStillDown();
    for (const int device : m_grabbed)
        XIUngrabDevice(m_connection, device, CurrentTime);
    m_grabbed.clear();
    // Keys that came after the last look and before the ungrab were still ours.
    XSync(m_connection, False);
    keepQueuedKeys();
    postKept();
    letGoOfKeysStillDown();
    // Watched first: a modifier let go just before the look is not missed.
    watchKeyReleases(!m_modifiersLeftDown.empty());
    releaseModifiersLetGo();
    XFlush(m_connection);
}

bool X11KeyboardHold::postKept()
{
    if (m_kept.empty())
        return false;
    for (const Kept& key : m_kept) {
        post(key.xKeyCode, key.down);
        if (key.down) {
            m_down.insert(key.xKeyCode);
        } else {
            m_down.erase(key.xKeyCode);
            m_modifiersLeftDown.erase(key.xKeyCode);
        }
    }
    m_kept.clear();
    return true;
}

// A key pressed during the hold and still down at its end is let go on XTEST's keyboard: its release from the
// user's keyboard will find it up on the master, and an autorepeat goes on from the user's keyboard. A modifier
// stays down, for the keys typed with it after the hold; it is let go once the user's keyboards have let it go.
void X11KeyboardHold::letGoOfKeysStillDown()
{
    if (m_down.empty())
        return;
    const std::vector<int> modifiers = modifierKeys();
    for (const int key : m_down) {
        if (std::find(modifiers.begin(), modifiers.end(), key) != modifiers.end())
            m_modifiersLeftDown.insert(key);
        else
            post(key, false);
    }
    m_down.clear();
}

// A modifier left down on XTEST's keyboard would stay down there: this process's own chords, posted there too,
// could not press it again. It is let go as soon as no keyboard of the user's holds it.
void X11KeyboardHold::releaseModifiersLetGo()
{
    for (auto it = m_modifiersLeftDown.begin(); it != m_modifiersLeftDown.end();) {
        if (isDownOnUserKeyboard(*it)) {
            ++it;
            continue;
        }
        post(*it, false);
        it = m_modifiersLeftDown.erase(it);
    }
}

bool X11KeyboardHold::isDownOnUserKeyboard(int xKeyCode) const
{
    bool down = false;
    for (const int id : userKeyboards()) {
        XDevice device {XID(id), 0, nullptr};
        XDeviceState* state = XQueryDeviceState(m_connection, &device);
        if (!state)
            continue;
        const XInputClass* info = state->data;
        for (int i = 0; i < state->num_classes; ++i) {
            if (info->c_class == KeyClass) {
                const auto* keys = reinterpret_cast<const XKeyState*>(info);
                down = down || (keys->keys[xKeyCode / 8] & (1 << (xKeyCode % 8)));
            }
            info = reinterpret_cast<const XInputClass*>(reinterpret_cast<const char*>(info) + info->length);
        }
        XFreeDeviceState(state);
    }
    return down;
}

void X11KeyboardHold::letGoOfModifiersLeftDown()
{
    for (const int key : m_modifiersLeftDown)
        post(key, false);
    m_modifiersLeftDown.clear();
    XSync(m_connection, False);
}

// Between holds: a key that came in after a hold's last look goes out now, and a modifier left down goes up once
// the user let go of it. Key releases are watched only while a modifier is left down.
void X11KeyboardHold::settleAfterHold()
{
    if (postKept())
        letGoOfKeysStillDown();
    if (std::exchange(m_keyReleased, false))
        releaseModifiersLetGo();
    watchKeyReleases(!m_modifiersLeftDown.empty());
}

void X11KeyboardHold::watchKeyReleases(bool watch)
{
    if (watch == m_watchingReleases)
        return;
    m_watchingReleases = watch;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    if (watch)
        XISetMask(bits, XI_RawKeyRelease);
    XIEventMask mask {XIAllDevices, int(sizeof bits), bits};
    XISelectEvents(m_connection, DefaultRootWindow(m_connection), &mask, 1);
}

void X11KeyboardHold::post(int xKeyCode, bool down)
{
    XTestFakeKeyEvent(m_connection, unsigned(xKeyCode), down ? True : False, m_spacing.delayBefore(xKeyCode, down));
}

} // namespace zv
