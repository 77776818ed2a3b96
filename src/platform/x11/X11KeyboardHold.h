#pragma once

#include "platform/KeyboardHold.h"
#include "platform/x11/RepeatedKeySpacing.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

typedef struct _XDisplay Display;

namespace zv {

class X11Display;

// Holds the user's keys on X11 by grabbing the keyboard devices (XInput 2 slave keyboards; XTEST's own device,
// through which this process posts, stays free) on a connection of its own. While grabbed, a device's keys come
// to this connection instead of the focused window; on release they are posted again through XTEST, in order,
// from this connection, so that applications and this process's own key tap see them as the user's.
//
// The connection belongs to a thread of its own, which also ends a hold that has lasted `LongestHold`: a stalled
// main thread never leaves the keyboards taken.
class X11KeyboardHold final : public KeyboardHold
{
public:
    static constexpr std::chrono::milliseconds LongestHold {1000};
    // hold() waits this long for grabs not asked for earlier or still to come; a hold that comes later is ended at
    // once.
    static constexpr std::chrono::milliseconds GrabWait {50};

    // Opens its connection to the display of `control`, the connection this process posts its keys through.
    explicit X11KeyboardHold(X11Display& control);
    ~X11KeyboardHold() override;
    X11KeyboardHold(const X11KeyboardHold&) = delete;
    X11KeyboardHold& operator=(const X11KeyboardHold&) = delete;

    bool isAvailable() const { return m_connection != nullptr; }
    void ask() override;
    bool isAnswered() const override;
    bool hold() override;
    void release() override;

private:
    // A key event of a held device.
    struct Kept
    {
        int xKeyCode = 0;
        bool down = false;
    };
    using Clock = std::chrono::steady_clock;

    void run();
    void wake();
    void askLocked();
    void keepQueuedKeys();
    bool grabKeyboards();
    void handOnAndUngrab();
    bool postKept();
    void letGoOfKeysStillDown();
    void releaseModifiersLetGo();
    void letGoOfModifiersLeftDown();
    void settleAfterHold();
    void watchKeyReleases(bool watch);
    bool isDownOnUserKeyboard(int xKeyCode) const;
    std::vector<int> userKeyboards() const;
    std::vector<int> modifierKeys() const;
    void post(int xKeyCode, bool down);

    X11Display& m_control;
    Display* m_connection = nullptr; // used by the thread alone once it runs
    int m_xinputOpcode = -1;
    int m_wakeFd = -1;
    std::thread m_thread;

    // The thread's own state.
    std::vector<int> m_grabbed;
    std::vector<Kept> m_kept;
    Clock::time_point m_deadline;
    RepeatedKeySpacing m_spacing;
    std::set<int> m_down; // keys pressed again on XTEST's keyboard and not let go yet
    std::set<int> m_modifiersLeftDown; // modifiers still held by the user when their hold ended
    bool m_watchingReleases = false;
    bool m_keyReleased = false; // a key was let go since the last look

    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_answered;
    bool m_wanted = false;
    bool m_quit = false;
    unsigned long m_asks = 0;
    unsigned long m_answers = 0;
    bool m_answer = false;
};

} // namespace zv
