#pragma once

// The desktop an end-to-end run on sway types into: the one virtual keyboard of the run and native Wayland GTK
// editors, read back over the accessibility bus.

#include "SwayWindows.h"

#include "../E2ESupport.h"
#include "../EditorView.h"

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace zv::e2e {

// The time between two keys where a test names none.
inline constexpr int keyMs = 30;

inline QString& keyboardPath()
{
    static QString path;
    return path;
}

// The user's keyboard: one virtual keyboard on the compositor for the whole run (tests/e2e/wayland/
// WaylandKeyboard.cpp), which answers each line once the compositor has taken its keys.
class WaylandKeyboard
{
public:
    ~WaylandKeyboard()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }

    // The problem in words, or nothing once the keyboard is there.
    std::optional<QString> start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(keyboardPath(), {});
        if (!m_process.waitForStarted(5000))
            return "the keyboard helper did not start: " + m_process.errorString();
        if (answer(10000) != "ready")
            return QStringLiteral("the keyboard helper did not connect to sway");
        return std::nullopt;
    }

    // Types `text` one key every `msPerKey`; a line break is a press of Return.
    void type(const QString& text, int msPerKey = keyMs)
    {
        const QStringList lines = text.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                key("Return");
            if (!lines[i].isEmpty())
                command("type " + QString::number(msPerKey) + ' ' + lines[i], int(lines[i].size()) * msPerKey);
        }
    }

    // One chord: "ctrl+a", "BackSpace".
    void key(const QString& combo) { command("key " + combo, 0); }

private:
    void command(const QString& line, int ms)
    {
        m_process.write((line + '\n').toUtf8());
        const QString reply = answer(ms + 5000);
        ASSERT_EQ(reply, "ok") << line.toStdString();
    }

    QString answer(int ms)
    {
        if (!waitUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, ms))
            return QStringLiteral("<no answer>");
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QProcess m_process;
};

// A native Wayland GTK editor and the input method module its toolkit is started with, as a sway user sets it.
struct EditorKind
{
    const char* name;
    QString program;
    QStringList arguments;
    // Set in its environment: the toolkit's input method module and what goes with it.
    QList<std::pair<QString, QString>> environment;
    // Whether IBus's module of its toolkit hands the keys an engine forwards to the widget.
    bool takesForwardedKeys = false;
};

class NativeEditor
{
public:
    explicit NativeEditor(const EditorKind& kind)
        : m_kind(kind)
    { }
    ~NativeEditor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(5000);
    }

    const char* name() const { return m_kind.name; }
    bool takesForwardedKeys() const { return m_kind.takesForwardedKeys; }
    Editor& view() { return m_view; }

    std::optional<QString> start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GDK_BACKEND", "wayland");
        for (const auto& [name, value] : m_kind.environment)
            env.insert(name, value);
        m_process.setProcessEnvironment(env);
        // GTK 3 warns about every key IBus hands back: their output would bury the tests' own.
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(m_kind.program, m_kind.arguments);
        if (!m_process.waitForStarted(5000))
            return "it did not start: " + m_process.errorString();
        const qint64 pid = m_process.processId();
        if (!waitUntil([&] { return swayHasWindow(swayWindowTree(), pid, false); }, 30000))
            return QStringLiteral("no window of it appeared on sway");
        if (!waitUntil([&] { return m_view.find(pid); }, 30000))
            return QStringLiteral("no text view of it on the accessibility bus");
        return std::nullopt;
    }

    // Gives it the keyboard, as a click on its window does.
    bool focus()
    {
        const qint64 pid = m_process.processId();
        if (swayHasWindow(swayWindowTree(), pid, true))
            return true;
        QProcess::execute("swaymsg", {"-q", QString("[pid=%1] focus").arg(pid)});
        return waitUntil([&] { return swayHasWindow(swayWindowTree(), pid, true); }, 10000);
    }

    // Focused and empty, the user's way (select all, delete).
    void clear(WaylandKeyboard& keyboard)
    {
        ASSERT_TRUE(focus()) << "sway did not give " << name() << " the keyboard";
        keyboard.key("ctrl+a");
        keyboard.key("BackSpace");
        ASSERT_TRUE(m_view.becomes({})) << m_view.text().toStdString();
    }

private:
    const EditorKind& m_kind;
    QProcess m_process;
    Editor m_view;
};

} // namespace zv::e2e
