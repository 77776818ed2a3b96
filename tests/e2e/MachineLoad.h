#pragma once

// A busy machine: stress-ng's workers on every core.

#include <QProcess>
#include <QThread>

#include <algorithm>

namespace zv::e2e {

// Busy processes on every core, as long as it lives.
class MachineLoad
{
public:
    explicit MachineLoad(int workersPerCore)
    {
        const int workers = workersPerCore * std::max(1, QThread::idealThreadCount());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start("stress-ng", {"--cpu", QString::number(workers), "--timeout", "600s", "--quiet"});
        m_running = m_process.waitForStarted(5000);
    }
    ~MachineLoad()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    bool isRunning() const { return m_running; }

private:
    QProcess m_process;
    bool m_running = false;
};

} // namespace zv::e2e
