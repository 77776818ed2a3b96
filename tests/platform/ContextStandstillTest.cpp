#include "platform/atspi/ContextStandstill.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <future>
#include <thread>

using namespace zv;
using namespace std::chrono_literals;

namespace {

// A GLib context run by a thread of its own, a round at a time as Qt's main thread runs the default context: the
// thread gives up the context between rounds.
class ContextThread
{
public:
    ContextThread()
        : m_context(g_main_context_new())
        , m_thread([this] {
            while (m_running)
                g_main_context_iteration(m_context, TRUE);
        })
    { }
    ~ContextThread()
    {
        post([this] { m_running = false; });
        m_thread.join();
        g_main_context_unref(m_context);
    }

    GMainContext* context() const { return m_context; }

    // Always queued, never run here: the caller may own the context.
    void post(std::function<void()> task)
    {
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                (*static_cast<std::function<void()>*>(data))();
                return G_SOURCE_REMOVE;
            },
            new std::function<void()>(std::move(task)),
            [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
        g_source_attach(source, m_context);
        g_source_unref(source);
    }

    // Keeps the thread dispatching without pause, as a busy main thread does.
    std::atomic<int>& keepBusy()
    {
        GSource* source = g_idle_source_new();
        g_source_set_callback(
            source,
            [](gpointer data) -> gboolean {
                ++*static_cast<std::atomic<int>*>(data);
                return G_SOURCE_CONTINUE;
            },
            &m_dispatches, nullptr);
        g_source_attach(source, m_context);
        g_source_unref(source);
        return m_dispatches;
    }

private:
    GMainContext* m_context;
    std::atomic<bool> m_running {true};
    std::atomic<int> m_dispatches {0};
    std::thread m_thread;
};

// Gives the other thread many chances to dispatch.
void yieldAWhile()
{
    for (int i = 0; i < 20000; ++i)
        std::this_thread::yield();
}

} // namespace

TEST(ContextStandstill, ChangesAtOnceWhenNoThreadRunsTheContext)
{
    GMainContext* context = g_main_context_new();
    ContextStandstill standstill(context);
    bool changed = false;
    EXPECT_TRUE(standstill.run([&] { changed = true; }, 0ms));
    EXPECT_TRUE(changed);
    EXPECT_EQ(standstill.waitHere(), nullptr) << "this thread does not run the context";
    g_main_context_unref(context);
}

// An idle thread owns the context while it polls, and is asked to stand still; a busy one gives it up between its
// rounds, and may be kept out instead. Changes come in a row, as the worker moves several connections at once.
TEST(ContextStandstill, TheRunningThreadDispatchesNothingWhileTheChangeIsMade)
{
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "busy" : "idle");
        ContextThread thread;
        if (busy)
            thread.keepBusy();
        ContextStandstill standstill(thread.context());
        constexpr int Changes = 8;
        std::atomic<int> tasksRun {0};
        for (int change = 0; change < Changes; ++change) {
            bool ranDuringTheChange = true;
            ASSERT_TRUE(standstill.run(
                [&] {
                    // The tasks of the changes before may run up to here.
                    const int before = tasksRun.load();
                    thread.post([&] { ++tasksRun; });
                    yieldAWhile();
                    ranDuringTheChange = tasksRun.load() != before;
                },
                10s));
            EXPECT_FALSE(ranDuringTheChange) << "change " << change;
        }
        while (tasksRun.load() < Changes)
            std::this_thread::yield(); // and it runs on after the changes
    }
}

TEST(ContextStandstill, AThreadWaitingForTheCallerIsChangedUnderWithoutBeingAsked)
{
    ContextThread thread;
    ContextStandstill standstill(thread.context());
    std::promise<bool> waiting;
    std::promise<void> changeStarted;
    std::atomic<bool> changeEnded {false};
    std::promise<bool> leftAfterTheChange;
    thread.post([&] {
        {
            const auto wait = standstill.waitHere();
            waiting.set_value(wait != nullptr);
            if (wait)
                changeStarted.get_future().wait();
        }
        leftAfterTheChange.set_value(changeEnded.load());
    });
    ASSERT_TRUE(waiting.get_future().get()) << "the thread running the context may wait";
    // No patience: a task asking the blocked thread to stand still would never run.
    EXPECT_TRUE(standstill.run(
        [&] {
            changeStarted.set_value();
            yieldAWhile();
            changeEnded = true;
        },
        0ms));
    EXPECT_TRUE(leftAfterTheChange.get_future().get()) << "the wait ended while the change was being made";
}

TEST(ContextStandstill, GivesUpOnABusyThreadAndItsLateRequestIsIgnored)
{
    ContextThread thread;
    ContextStandstill standstill(thread.context());
    std::promise<void> busy, release;
    thread.post([&] {
        busy.set_value();
        release.get_future().wait();
    });
    busy.get_future().wait();
    bool changed = false;
    EXPECT_FALSE(standstill.run([&] { changed = true; }, 0ms));
    EXPECT_FALSE(changed);
    release.set_value();
    // The first request, dispatched late, must not keep the thread standing: the next one is answered.
    EXPECT_TRUE(standstill.run([&] { changed = true; }, 10s));
    EXPECT_TRUE(changed);
    std::promise<void> alive;
    thread.post([&] { alive.set_value(); });
    EXPECT_EQ(alive.get_future().wait_for(10s), std::future_status::ready);
}
