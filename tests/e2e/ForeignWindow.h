#pragma once

// Another program the user types into, started for one scenario.
// Include after Qt headers: Xlib's macros break them.

#include "E2ESupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "XWindows.h"

namespace zv::e2e {

// Another program the user types into, started for one scenario; its window has the focus.
class ForeignWindow
{
public:
    // `environment`: NAME=value entries on top of the session's.
    ForeignWindow(const QString& program, const QStringList& arguments, const QStringList& environment = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", "C.UTF-8");
        for (const QString& entry : environment)
            env.insert(entry.section('=', 0, 0), entry.section('=', 1));
        // Firefox shows its pages on the accessibility bus only when asked to.
        env.insert("GNOME_ACCESSIBILITY", "1");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(5000))
            return;
        // A browser's first start on a busy machine takes a while.
        m_window = firstVisibleWindow({"--pid", QString::number(m_process.processId())}, 60000);
        // A window manager takes the window it activates as the one in front; without one the focus is set.
        if (!m_window.isEmpty())
            m_focused = QProcess::execute("timeout",
                                          {"10", "xdotool", underWindowManager() ? "windowactivate" : "windowfocus",
                                           "--sync", m_window}) == 0;
    }
    ~ForeignWindow()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
        focusEditor();
    }

    bool isFocused() const { return m_focused; }
    bool hasWindow() const { return !m_window.isEmpty(); }
    const QString& window() const { return m_window; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    QString m_window;
    bool m_focused = false;
};

} // namespace zv::e2e
