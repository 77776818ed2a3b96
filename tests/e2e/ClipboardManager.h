#pragma once

// CopyQ's server running for a scenario, as a clipboard manager reads the clipboard on a user's desktop.

#include "E2ESupport.h"

#include <QProcess>

namespace zv::e2e {

// A clipboard manager reads everything that appears on the clipboard, the password hint notwithstanding.
class ClipboardManager
{
public:
    ClipboardManager()
    {
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("copyq", {"--start-server"});
        m_running = m_server.waitForStarted(5000) &&
            waitUntil(
                        [] {
                            return QProcess::execute("timeout", {"5", "copyq", "size"}) == 0;
                        },
                        60000);
    }
    ~ClipboardManager()
    {
        QProcess::execute("timeout", {"5", "copyq", "exit"});
        if (!m_server.waitForFinished(3000)) {
            m_server.kill();
            m_server.waitForFinished(2000);
        }
    }
    bool isRunning() const { return m_running; }

private:
    QProcess m_server;
    bool m_running = false;
};

} // namespace zv::e2e
