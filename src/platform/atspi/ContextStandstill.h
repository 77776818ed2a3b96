#pragma once

#include <chrono>
#include <functional>
#include <memory>

using GMainContext = struct _GMainContext;

namespace zv {

// Makes changes to the sources of a GLib main context that another thread runs, at a moment when that thread
// dispatches none of them. libatspi opens its direct connections to applications on GLib's default context, which
// Qt's main thread runs; moving one to the worker's context frees the hooks that thread may be running.
class ContextStandstill
{
public:
    struct State;

    explicit ContextStandstill(GMainContext* context);

    // Held by the thread that runs the context around a blocking wait for the worker: it dispatches nothing
    // meanwhile, so the worker makes its change without asking. Leaving waits for a change in progress.
    class Waiting
    {
    public:
        Waiting(Waiting&&) = delete;
        ~Waiting();

    private:
        friend class ContextStandstill;
        explicit Waiting(std::shared_ptr<State> state);
        std::shared_ptr<State> m_state;
    };
    // A Waiting for the calling thread when it runs the context now, or nothing.
    std::unique_ptr<Waiting> waitHere();

    // Runs `change` on the calling thread: at once when no thread runs the context or its thread is Waiting;
    // otherwise once that thread, asked through a task of the context, stands in that task. False, with nothing
    // run, when it does not come within `patience` (it may itself be waiting for the caller without saying so).
    bool run(const std::function<void()>& change, std::chrono::milliseconds patience);

private:
    GMainContext* m_context;
    std::shared_ptr<State> m_state;
};

} // namespace zv
