#pragma once

// IBus as a desktop session runs it, for the end-to-end programs: an ibus-daemon with its XIM server on a socket
// of its own, announced through IBUS_ADDRESS to every program started after it (the GTK input module, xterm's XIM,
// the program under test).

#include "E2ESupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace zv::e2e {

class SessionIBus
{
public:
    // Which engines the daemon offers: only those registered while it runs (the program's), or also the installed
    // ones, the keyboard layouts among them, as a desktop's IBus offers them.
    enum class Engines { Registered, Installed };

    explicit SessionIBus(Engines engines = Engines::Registered)
    {
        m_address = QStringLiteral("unix:path=") + m_dir.path() + QStringLiteral("/bus");
        qputenv("IBUS_ADDRESS", m_address.toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (engines == Engines::Registered)
            env.insert(QStringLiteral("IBUS_COMPONENT_PATH"), m_dir.path());
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.start(QStandardPaths::findExecutable(QStringLiteral("ibus-daemon")),
                       {QStringLiteral("--address=") + m_address, QStringLiteral("--xim"),
                        QStringLiteral("--panel=disable"), QStringLiteral("--config=disable"),
                        QStringLiteral("--emoji-extension=disable"), QStringLiteral("--cache=none"),
                        QStringLiteral("--single")});
        m_running = m_daemon.waitForStarted(5000) && waitUntil([] { return ibus({"address"}).ok; }, 10000);
    }
    ~SessionIBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(2000);
        qunsetenv("IBUS_ADDRESS");
    }
    SessionIBus(const SessionIBus&) = delete;
    SessionIBus& operator=(const SessionIBus&) = delete;

    bool isRunning() const { return m_running && m_daemon.state() == QProcess::Running; }

    // Makes engine `name` the one every field uses, as choosing it as the desktop's input source does, once the
    // program has registered it; false when that does not happen within `ms`. (The command line's exit status is
    // no help: it also reports whether it could apply the engine's keyboard layout.)
    bool chooseEngine(const QString& name, int ms = 10000)
    {
        return waitUntil(
            [&] {
                const Answer set = ibus({"engine", name});
                const Answer now = ibus({"engine"});
                m_lastChoice = QStringLiteral("`ibus engine %1`: %2; then `ibus engine`: %3")
                                   .arg(name, set.describe(), now.describe());
                return now.output.trimmed() == name;
            },
            ms);
    }
    // What the last try of chooseEngine() saw, for a failure's message.
    std::string lastChoice() const { return m_lastChoice.toStdString(); }

private:
    struct Answer
    {
        bool ok = false;
        QString output;
        QString error;
        bool timedOut = false;

        QString describe() const
        {
            if (timedOut)
                return QStringLiteral("no answer within 5 s");
            return QStringLiteral("%1, \"%2\"%3")
                .arg(ok ? QStringLiteral("ok") : QStringLiteral("failed"), output.trimmed(),
                     error.trimmed().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.trimmed()));
        }
    };

    static Answer ibus(const QStringList& arguments)
    {
        QProcess cli;
        cli.start(QStringLiteral("ibus"), arguments);
        if (!cli.waitForFinished(5000)) {
            cli.kill();
            cli.waitForFinished(1000);
            return {false, {}, {}, true};
        }
        return {cli.exitStatus() == QProcess::NormalExit && cli.exitCode() == 0,
                QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
    }

    QTemporaryDir m_dir;
    QString m_address;
    QProcess m_daemon;
    bool m_running = false;
    QString m_lastChoice = QStringLiteral("not tried");
};

} // namespace zv::e2e
