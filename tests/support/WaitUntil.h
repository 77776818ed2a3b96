#pragma once

// Waiting for what arrives through the event loop: another process's answer, a socket's bytes, a bus message, a
// file watch's notice. Never for a timer of the code under test: those run on the manual clock.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace zv::test {

// Runs the event loop until `done` holds or `ms` of real time have passed; whether it held. Between two looks it
// sleeps until an event comes, at most 10 ms, rather than spin: on a machine of two cores the process it waits for
// needs the time. It runs no loop of its own: what was handed to deleteLater() stays until the caller's loop runs.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(10);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace zv::test
