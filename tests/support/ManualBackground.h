#pragma once

#include "core/BackgroundQueue.h"

#include <deque>
#include <functional>
#include <utility>

namespace zv::test {

// A BackgroundQueue that runs nothing until told: a test sees what the main thread did before the work ran, and
// what arrives while it waits. `runAll` runs every job and then its completion, in the order given; `runNext` the
// first of them.
class ManualBackground final : public BackgroundQueue
{
public:
    void run(std::function<void()> work, std::function<void()> done) override
    {
        m_jobs.emplace_back(std::move(work), std::move(done));
    }
    void waitForAll() override
    {
        for (auto& job : m_jobs)
            std::exchange(job.first, nullptr)();
        m_waited = true;
    }

    size_t pending() const { return m_jobs.size(); }
    void runAll()
    {
        while (!m_jobs.empty())
            runNext();
    }
    // Runs the first job and its completion; the jobs given meanwhile wait behind the others.
    void runNext()
    {
        if (m_jobs.empty())
            return;
        auto [work, done] = std::move(m_jobs.front());
        m_jobs.pop_front();
        if (work)
            work();
        if (done)
            done();
    }
    bool waited() const { return m_waited; }

private:
    std::deque<std::pair<std::function<void()>, std::function<void()>>> m_jobs;
    bool m_waited = false;
};

} // namespace zv::test
