#include "platform/atspi/ContextStandstill.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

namespace zv {

struct ContextStandstill::State
{
    std::mutex mutex;
    std::condition_variable changed;
    int standing = 0; // the context's thread is Waiting, or stands in a stop task
    bool changing = false;
};

namespace {

// One request to the context's thread to stand still. `over` (under the state's mutex) once the change was made
// or given up: a stop task that runs after that returns at once.
struct Stop
{
    std::shared_ptr<ContextStandstill::State> state;
    bool over = false;
};

gboolean standStill(gpointer data)
{
    const auto& stop = *static_cast<std::shared_ptr<Stop>*>(data);
    auto& state = *stop->state;
    std::unique_lock lock(state.mutex);
    if (stop->over)
        return G_SOURCE_REMOVE;
    ++state.standing;
    state.changed.notify_all();
    // Not before a change in progress ends: the caller may make the next one on the strength of this standing.
    state.changed.wait(lock, [&] { return stop->over && !state.changing; });
    --state.standing;
    return G_SOURCE_REMOVE;
}

void askToStandStill(GMainContext* context, const std::shared_ptr<Stop>& stop)
{
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH);
    g_source_set_callback(source, standStill, new std::shared_ptr<Stop>(stop),
                          [](gpointer data) { delete static_cast<std::shared_ptr<Stop>*>(data); });
    g_source_attach(source, context);
    g_source_unref(source);
}

} // namespace

ContextStandstill::ContextStandstill(GMainContext* context)
    : m_context(context)
    , m_state(std::make_shared<State>())
{ }

ContextStandstill::Waiting::Waiting(std::shared_ptr<State> state)
    : m_state(std::move(state))
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->standing;
    m_state->changed.notify_all();
}

ContextStandstill::Waiting::~Waiting()
{
    std::unique_lock lock(m_state->mutex);
    m_state->changed.wait(lock, [&] { return !m_state->changing; });
    --m_state->standing;
}

std::unique_ptr<ContextStandstill::Waiting> ContextStandstill::waitHere()
{
    if (!g_main_context_is_owner(m_context))
        return nullptr;
    return std::unique_ptr<Waiting>(new Waiting(m_state));
}

bool ContextStandstill::run(const std::function<void()>& change, std::chrono::milliseconds patience)
{
    // Owning the context keeps every other thread from running it.
    if (g_main_context_acquire(m_context)) {
        change();
        g_main_context_release(m_context);
        return true;
    }
    std::unique_lock lock(m_state->mutex);
    std::shared_ptr<Stop> stop;
    if (m_state->standing == 0) {
        stop = std::make_shared<Stop>();
        stop->state = m_state;
        askToStandStill(m_context, stop);
        if (!m_state->changed.wait_for(lock, patience, [&] { return m_state->standing > 0; })) {
            stop->over = true;
            return false;
        }
    }
    m_state->changing = true;
    lock.unlock();
    change();
    lock.lock();
    m_state->changing = false;
    if (stop)
        stop->over = true;
    m_state->changed.notify_all();
    return true;
}

} // namespace zv
