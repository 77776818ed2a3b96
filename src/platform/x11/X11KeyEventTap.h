#pragma once

#include "core/Scheduler.h"
#include "platform/KeyEventTap.h"

#include <functional>
#include <memory>

typedef struct _XDisplay Display;
class QSocketNotifier;

namespace zv {

class X11Display;
class X11KeyboardLayout;
class X11RecordDecoder;
class XkbKeyDecoder;

// The keyboard and mouse tap on X11: the RECORD extension on a connection of its own delivers every key and
// button press of the session. It also records the XTEST FakeInput requests made on the control connection (the
// one X11KeyPoster posts through), so that the key presses they cause are reported as own. The user's presses
// go through the compose table of the user's locale, so that dead keys and Compose sequences give the text that
// applications show.
class X11KeyEventTap final : public KeyEventTap
{
public:
    // The server keeps recorded data until it flushes its buffer for the recording client; a round trip on the
    // control connection makes it do so. It runs this often while events are coming in.
    static constexpr double RoundTripInterval = 0.01;
    // ... and stops after this long without any.
    static constexpr double RoundTripIdleTime = 0.5;
    // deliverPending waits at most this long for its mark to come through the recording.
    static constexpr double MarkWaitLimit = 0.05;

    X11KeyEventTap(X11Display& display, X11KeyboardLayout& layout, Scheduler& scheduler);
    ~X11KeyEventTap() override;

    bool start(Handler handler) override;
    void stop() override;
    bool isRunning() const override { return m_context != 0 && !m_stopPending; }
    void enable() override { }
    // Marks the recording with a request of ours and delivers everything recorded up to the mark.
    void deliverPending() override;

    // Presses for which `isHotKey` (X key code, core modifier state) holds are not delivered: the hot keys' own
    // presses go to this process, not to the application whose typing the listener follows.
    void skipPresses(std::function<bool(int xKeyCode, unsigned state)> isHotKey) { m_isHotKey = std::move(isHotKey); }

    // Turns a recorded protocol message into tap events; public for the recording callback.
    void handleRecorded(int category, unsigned long idBase, const unsigned char* data, unsigned long length);

private:
    void readRecorded();
    void keepFlushing();
    void deliver(const TapEvent& event);

    X11Display& m_display;
    X11KeyboardLayout& m_layout;
    Scheduler& m_scheduler;
    Handler m_handler;
    std::function<bool(int, unsigned)> m_isHotKey;
    Display* m_data = nullptr;
    unsigned long m_context = 0;
    int m_xtestOpcode = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<X11RecordDecoder> m_decoder;
    std::unique_ptr<XkbKeyDecoder> m_keyText;
    Scheduler::TimerId m_roundTrips = 0;
    double m_lastData = 0;
    double m_readAt = 0; // when the recording was last read
    bool m_dispatching = false;
    bool m_stopPending = false;
    bool m_markPending = false;
};

} // namespace zv
