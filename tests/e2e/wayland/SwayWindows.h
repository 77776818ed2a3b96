#pragma once

// sway's view of its windows, through its IPC (swaymsg), and the native Wayland clients the runs start there.

#include "../E2ESupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace zv::e2e {

inline QJsonObject swayWindowTree()
{
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"-t", "get_tree", "-r"});
    if (!swaymsg.waitForFinished(5000))
        return {};
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
}

// Whether a window of process `pid` is in the tree; with `focused`, whether it has the keyboard.
inline bool swayHasWindow(const QJsonObject& node, qint64 pid, bool focused)
{
    if (node.value("pid").toInteger() == pid && (!focused || node.value("focused").toBool()))
        return true;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            if (swayHasWindow(child.toObject(), pid, focused))
                return true;
    return false;
}

// Whether a window titled `title` is in the tree; with `focused`, whether it has the keyboard.
inline bool swayHasTitledWindow(const QJsonObject& node, const QString& title, bool focused)
{
    if (node.value("name").toString() == title && (!focused || node.value("focused").toBool()))
        return true;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            if (swayHasTitledWindow(child.toObject(), title, focused))
                return true;
    return false;
}

// A native Wayland client, a GTK one on its Wayland backend, started for a run and ended with it.
class SwayClient
{
public:
    // `environment`: set for it on top of the session's.
    SwayClient(const QString& program, const QStringList& arguments,
               const QList<std::pair<QString, QString>>& environment)
        : m_program(program)
        , m_arguments(arguments)
        , m_environment(environment)
    { }
    ~SwayClient()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }
    SwayClient(const SwayClient&) = delete;
    SwayClient& operator=(const SwayClient&) = delete;

    // The problem in words, or nothing once its window is on sway.
    std::optional<QString> start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GDK_BACKEND", "wayland");
        for (const auto& [name, value] : m_environment)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        // GTK 3 warns about every key IBus hands back: their output would bury the tests' own.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(m_program, m_arguments);
        if (!m_process.waitForStarted(5000))
            return "it did not start: " + m_process.errorString();
        if (!waitUntil([&] { return swayHasWindow(swayWindowTree(), pid(), false); }, 30000))
            return QStringLiteral("no window of it appeared on sway");
        return std::nullopt;
    }

    qint64 pid() const { return m_process.processId(); }

    // Gives it the keyboard, as a click on its window does.
    bool focus()
    {
        if (swayHasWindow(swayWindowTree(), pid(), true))
            return true;
        QProcess::execute("swaymsg", {"-q", QString("[pid=%1] focus").arg(pid())});
        return waitUntil([&] { return swayHasWindow(swayWindowTree(), pid(), true); }, 10000);
    }

private:
    QString m_program;
    QStringList m_arguments;
    QList<std::pair<QString, QString>> m_environment;
    QProcess m_process;
};

} // namespace zv::e2e
