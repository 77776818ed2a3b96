#pragma once

// Helpers shared by the end-to-end programs that tests/e2e/run starts.

#include "support/WaitUntil.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace zv::e2e {

// Real programs answer in their own time: the tests wait for them with the tests' one wait.
using test::waitUntil;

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

// Types `text` with xdotool, a key every 30 ms: through the XTEST keyboard, as the program's own keys go.
inline void typeText(const QString& text)
{
    xdotool({"type", "--delay", "30", text});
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
