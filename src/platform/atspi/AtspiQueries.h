#pragma once

#include "platform/AccessibilityQueries.h"

#include <atomic>
#include <memory>

namespace zv {

// AccessibilityQueries over AT-SPI, spoken as D-Bus on a connection of its own to the accessibility bus. Every
// call blocks until the application answers, so all of them run on one worker thread with its own Qt event loop,
// where the focus events arrive too; calls from other threads are handed to it and wait a bounded time. Each call
// to an application times out after QueryTimeoutMs. Without an accessibility bus every query answers nothing.
class AtspiQueries final : public AccessibilityQueries
{
public:
    static constexpr int QueryTimeoutMs = 250;
    // How long another thread waits for the worker; a lookup makes a handful of queries.
    static constexpr int HandOverTimeoutMs = 2000;

    AtspiQueries();
    ~AtspiQueries() override;
    AtspiQueries(const AtspiQueries&) = delete;
    AtspiQueries& operator=(const AtspiQueries&) = delete;

    bool isAvailable() const { return m_available; }
    // The element with the keyboard focus is a password field (followed from the focus events). While it says so,
    // each answer has the field checked again in the background, for the next one.
    bool isPasswordFocused();
    // Asks the password field that had the focus, in the background, whether it still exists and has the focus. A
    // prompt that quits on Return (a sudo or ssh password dialog) says nothing of losing the focus: without the
    // check, its field would count as focused until another accessible field takes the focus.
    void checkPasswordFieldAgain();

    AccessibleElementRef focusedElement() override;
    std::optional<TextRange> selectedTextRange(const AccessibleElementRef& element) override;
    std::optional<QRectF> boundsForRange(const AccessibleElementRef& element, TextRange range) override;
    std::optional<QString> stringForRange(const AccessibleElementRef& element, TextRange range) override;
    std::optional<TextRange> lineRangeForIndex(const AccessibleElementRef& element, int index) override;
    std::optional<FontAttributes> fontAtIndex(const AccessibleElementRef& element, int index) override;
    std::optional<QRectF> windowBounds(const AccessibleElementRef& element) override;
    void perform(std::function<void()> job) override;

    class Worker; // the thread, its connection and what only it touches

private:
    template <class R> R onWorker(std::function<R()> query, R fallback);

    bool m_available = false;
    std::unique_ptr<Worker> m_worker;
    std::atomic<bool> m_passwordFocused {false};
    std::atomic<bool> m_passwordCheckPending {false};
};

} // namespace zv
