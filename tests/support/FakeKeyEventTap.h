#pragma once

#include "platform/KeyCodes.h"
#include "platform/KeyEventTap.h"

#include <QList>

#include <utility>

namespace zv::test {

// A tap the test drives: deliver() hands an event to the handler as the system would.
class FakeKeyEventTap final : public KeyEventTap
{
public:
    bool start(Handler h) override
    {
        ++startCount;
        if (!canStart)
            return false;
        handler = std::move(h);
        return true;
    }
    void stop() override { handler = nullptr; }
    bool isRunning() const override { return bool(handler); }
    void enable() override { ++enableCount; }

    void deliver(const TapEvent& event)
    {
        if (holdBack) {
            heldBack.append(event);
            return;
        }
        if (handler)
            handler(event);
    }
    void deliverPending() override
    {
        const QList<TapEvent> held = std::exchange(heldBack, {});
        for (const TapEvent& event : held) {
            if (handler)
                handler(event);
        }
    }
    void keyDown(int keyCode, const QString& text = {}, quint64 flags = 0, bool own = false)
    {
        deliver({TapEvent::Type::KeyDown, keyCode, flags, text, own});
    }
    // A press of the user's that goes into a dead-key or Compose sequence (or a modifier inside one).
    void sequenceKeyDown(int keyCode, TapEvent::Sequence sequence, quint64 flags = 0)
    {
        deliver({TapEvent::Type::KeyDown, keyCode, flags, {}, false, std::nullopt, sequence});
    }
    void mouseDown() { deliver({TapEvent::Type::MouseDown, 0, 0, {}, false}); }
    void disabled() { deliver({TapEvent::Type::TapDisabled, 0, 0, {}, false}); }

    // With `holdBack`, events wait in `heldBack` until deliverPending(), as a tap that reads them in batches.
    bool holdBack = false;
    QList<TapEvent> heldBack;
    bool canStart = true;
    int startCount = 0;
    int enableCount = 0;
    Handler handler;
};

} // namespace zv::test
