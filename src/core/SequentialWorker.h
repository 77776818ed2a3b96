#pragma once

#include "BackgroundQueue.h"

#include <QObject>
#include <QThreadPool>

namespace zv {

// A BackgroundQueue on one thread of its own; completions come through the event loop of the thread that made
// it. Waits for the jobs given when it goes, and drops the completions not delivered by then.
class SequentialWorker final : public QObject, public BackgroundQueue
{
public:
    SequentialWorker();
    ~SequentialWorker() override;

    void run(std::function<void()> work, std::function<void()> done) override;
    void waitForAll() override;

private:
    QThreadPool m_pool;
};

} // namespace zv
