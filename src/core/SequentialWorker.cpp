#include "SequentialWorker.h"

#include <QMetaObject>

namespace zv {

SequentialWorker::SequentialWorker()
{
    // One thread: the jobs run in the order given, and a later one sees what an earlier one wrote.
    m_pool.setMaxThreadCount(1);
}

SequentialWorker::~SequentialWorker()
{
    m_pool.waitForDone();
}

void SequentialWorker::run(std::function<void()> work, std::function<void()> done)
{
    m_pool.start([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        // Posted to this object: delivered in order, and dropped with it.
        if (done)
            QMetaObject::invokeMethod(this, std::move(done), Qt::QueuedConnection);
    });
}

void SequentialWorker::waitForAll()
{
    m_pool.waitForDone();
}

} // namespace zv
