#pragma once

#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <glib.h>

#include <functional>

namespace zv::test {

// Runs the main context (and with it Qt's event loop) until `done` holds or `seconds` have passed; true when done.
// The waits are for other processes' answers, never for a timer of the code under test; a short tick looks again
// at conditions no event announces (a file appearing).
inline bool pumpUntil(const std::function<bool()>& done, double seconds = 10)
{
    bool late = false;
    const guint tick = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    const guint deadline = g_timeout_add(
        guint(seconds * 1000),
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &late);
    while (!done() && !late)
        g_main_context_iteration(nullptr, true);
    if (!late)
        g_source_remove(deadline);
    g_source_remove(tick);
    return done();
}

// An ibus-daemon of the test's own, on a socket in a fresh folder: no display, no session bus, no panel, no
// configuration, no engines of its own, and nothing of the developer's IBus or home touched. With `addressFile`
// it announces its address there, as the session's daemon does in the user's home. `componentFiles` are component
// files (name, content) in its component folder; `environment` adds variables (NAME=value) to its own.
class PrivateIBusDaemon
{
public:
    explicit PrivateIBusDaemon(const QString& addressFile = {}, const QMap<QString, QByteArray>& componentFiles = {},
                               const QStringList& environment = {})
    {
        const QString home = m_dir.file(QStringLiteral("home"));
        const QString components = m_dir.file(QStringLiteral("components"));
        QDir().mkpath(home);
        QDir().mkpath(components);
        m_socket = m_dir.file(QStringLiteral("bus"));
        for (auto it = componentFiles.begin(); it != componentFiles.end(); ++it) {
            QFile file(components + u'/' + it.key());
            if (file.open(QIODevice::WriteOnly))
                file.write(it.value());
        }

        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("IBUS_COMPONENT_PATH"), components);
        if (!addressFile.isEmpty())
            env.insert(QStringLiteral("IBUS_ADDRESS_FILE"), addressFile);
        env.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
        for (const QString& variable : environment)
            env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program(),
                        {QStringLiteral("--address=unix:path=") + m_socket, QStringLiteral("--panel=disable"),
                         QStringLiteral("--config=disable"), QStringLiteral("--emoji-extension=disable"),
                         QStringLiteral("--cache=none"), QStringLiteral("--single")});
        m_started = m_process.waitForStarted(10000) &&
            pumpUntil([this] { return QFileInfo(m_socket).exists() || m_process.state() == QProcess::NotRunning; }) &&
            m_process.state() == QProcess::Running;
    }
    ~PrivateIBusDaemon()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("ibus-daemon")); }
    bool started() const { return m_started; }
    qint64 pid() const { return m_process.processId(); }
    QString address() const { return QStringLiteral("unix:path=") + m_socket; }

private:
    TempDir m_dir;
    QString m_socket;
    QProcess m_process;
    bool m_started = false;
};

} // namespace zv::test
