#pragma once

// Waiting for what arrives through the event loop: another process's answer, a socket's bytes, a bus message, a
// file watch's notice. Never for a timer of the code under test: those run on the manual clock.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace zv::test {

// Runs the event loop until `done` holds or `ms` of real time have passed; whether it held. Between two looks it runs
// an event loop of its own for up to 10 ms rather than spin: on a machine of two cores the process waited for needs
// the time, and what only a running loop does (objects handed to deleteLater(), Qt's timers at the loop's priority)
// goes on meanwhile, as in the program. The typing e2e runs lose keys with processEvents() alone.
inline bool waitUntil(const std::function<bool()>& done, int ms = 5000)
{
    const QDeadlineTimer deadline(ms);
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

} // namespace zv::test
