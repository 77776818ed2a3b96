#pragma once

// Helpers shared by the end-to-end programs that tests/e2e/run starts.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace zv::e2e {

// Lets the event loop run until `done` holds or `ms` pass; real programs answer in their own time.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Keeps the event loop running for `ms`: for checks that something does not happen.
inline void settle(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Runs xdotool with `args`, as the user's keyboard and mouse.
inline void xdotool(const QStringList& args)
{
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(' ').toStdString();
}

// Whether tests/e2e/run started a window manager (its name is in E2E_WINDOW_MANAGER).
inline bool underWindowManager()
{
    return !qEnvironmentVariableIsEmpty("E2E_WINDOW_MANAGER");
}

// Gives the keyboard to `window` as the user does: through the window manager where one runs, which then also
// knows it as the active window; on a bare server by setting the focus.
inline void focusWindow(const QString& window)
{
    xdotool({underWindowManager() ? "windowactivate" : "windowfocus", "--sync", window});
}

// Gives the keyboard to the editor that tests/e2e/run started.
inline void focusEditor()
{
    focusWindow(qEnvironmentVariable("E2E_EDITOR_WINDOW"));
}

} // namespace zv::e2e
