#pragma once

// The program with its input method engine chosen as the input source of the session's IBus.

#include "ProgramRun.h"
#include "SessionIBus.h"

#include <QString>

#include <string>

namespace zv::e2e {

// The program with its engine chosen as the input source of the session's IBus. `session` is the session type the
// program is told; under a Wayland one it leaves every key to the engine.
class EngineRun
{
public:
    explicit EngineRun(const QString& session)
    {
        if (!m_ibus.isRunning())
            return;
        m_app.setEnvironment("XDG_SESSION_TYPE", session);
        m_app.start();
        m_ready = m_app.running() && m_ibus.chooseEngine("lumeno-zivadari");
    }
    bool isReady() const { return m_ready; }
    std::string problem() const
    {
        if (!m_ibus.isRunning())
            return "the session's IBus did not start";
        if (!m_app.running())
            return "the program is not running";
        return "the engine did not become the input source: " + m_ibus.lastChoice();
    }
    RunningApp& app() { return m_app; }

private:
    SessionIBus m_ibus;
    RunningApp m_app;
    bool m_ready = false;
};

} // namespace zv::e2e
