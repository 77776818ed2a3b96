#pragma once

// The desktop an end-to-end run on sway types into: the one virtual keyboard of the run, the program and native
// Wayland GTK editors, read back over the accessibility bus; started once for the whole run.

#include "SwayWindows.h"

#include "../E2ESupport.h"
#include "../EditorView.h"
#include "../ProgramRun.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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
        , m_client(kind.program, kind.arguments, kind.environment)
    { }

    const char* name() const { return m_kind.name; }
    bool takesForwardedKeys() const { return m_kind.takesForwardedKeys; }
    Editor& view() { return m_view; }

    std::optional<QString> start()
    {
        if (auto problem = m_client.start())
            return problem;
        if (!waitUntil([&] { return m_view.find(m_client.pid()); }, 30000))
            return QStringLiteral("no text view of it on the accessibility bus");
        return std::nullopt;
    }

    // Gives it the keyboard, as a click on its window does.
    bool focus() { return m_client.focus(); }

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
    SwayClient m_client;
    Editor m_view;
};

// What a run's desktop holds besides the keyboard and the program.
struct SwayDesktopSetup
{
    // Before the program starts (a stand-in service it looks for at its start, say): the problem in words, or nothing.
    std::function<std::optional<QString>()> beforeProgram = {};
    // Added to the program's library once it has started.
    QList<std::pair<QString, QString>> snippets;
    // After the snippets are added, before the editors start (the input method chosen, say): the problem in words,
    // or nothing.
    std::function<std::optional<QString>()> prepare = {};
    // Started in this order.
    std::span<const EditorKind> editors;
    // Typed into each editor until it comes out as `expanded`: the keys reach the editor and the library the program
    // read expands in it, the snippets just added among them.
    QString warmUpTyped;
    QString warmUpExpanded;
};

// The desktop of the whole run: the keyboard, the program and the editors, started once because each takes seconds
// on a loaded machine.
class SwayDesktop : public ::testing::Environment
{
public:
    explicit SwayDesktop(SwayDesktopSetup setup)
        : m_setup(std::move(setup))
    { }

    void SetUp() override
    {
        if (auto problem = m_keyboard.start()) {
            m_problem = *problem;
            return;
        }
        if (m_setup.beforeProgram)
            if (auto problem = m_setup.beforeProgram()) {
                m_problem = *problem;
                return;
            }
        m_program.start();
        if (::testing::Test::HasFatalFailure()) {
            m_problem = QStringLiteral("the program did not start");
            return;
        }
        m_program.addSnippets(m_setup.snippets);
        if (m_setup.prepare)
            if (auto problem = m_setup.prepare()) {
                m_problem = *problem;
                return;
            }
        for (const EditorKind& kind : m_setup.editors) {
            auto editor = std::make_unique<NativeEditor>(kind);
            if (auto problem = editor->start()) {
                m_problem = QString(kind.name) + ": " + *problem;
                return;
            }
            m_editors.push_back(std::move(editor));
        }
        for (const auto& editor : m_editors)
            if (auto problem = warmUp(*editor)) {
                m_problem = QString(editor->name()) + ": " + *problem;
                return;
            }
    }

    void TearDown() override
    {
        m_editors.clear();
        m_program.stop();
    }

    // The run's one desktop, which swayTestMain makes.
    static SwayDesktop*& instance()
    {
        static SwayDesktop* desktop = nullptr;
        return desktop;
    }

    const QString& problem() const { return m_problem; }
    WaylandKeyboard& keyboard() { return m_keyboard; }
    RunningApp& program() { return m_program; }
    const std::vector<std::unique_ptr<NativeEditor>>& editors() const { return m_editors; }

private:
    // Typed until it expands: the program may still be reading the snippets just added.
    std::optional<QString> warmUp(NativeEditor& editor)
    {
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            editor.clear(m_keyboard);
            if (::testing::Test::HasFatalFailure())
                return QStringLiteral("it could not be emptied");
            m_keyboard.type(m_setup.warmUpTyped);
            if (editor.view().becomes(m_setup.warmUpExpanded, 2000))
                return std::nullopt;
        }
        return "nothing typed expanded: \"" + editor.view().text() + '"';
    }

    SwayDesktopSetup m_setup;
    WaylandKeyboard m_keyboard;
    RunningApp m_program;
    std::vector<std::unique_ptr<NativeEditor>> m_editors;
    QString m_problem;
};

// A suite on the run's desktop: each test starts only where the desktop is ready.
class SwayDesktopTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(desktop().problem().isEmpty()) << desktop().problem().toStdString(); }

    static SwayDesktop& desktop() { return *SwayDesktop::instance(); }
    WaylandKeyboard& keyboard() { return desktop().keyboard(); }
    const std::vector<std::unique_ptr<NativeEditor>>& editors() { return desktop().editors(); }
};

// The main of a test program run as `NAME PATH-TO-lumeno-zivadari PATH-TO-wayland_keyboard` on the desktop `setup`
// describes.
inline int swayTestMain(int argc, char** argv, SwayDesktopSetup setup)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PATH-TO-lumeno-zivadari PATH-TO-wayland_keyboard\n", argv[0]);
        return 2;
    }
    ProgramRun::path() = QString::fromLocal8Bit(argv[1]);
    keyboardPath() = QString::fromLocal8Bit(argv[2]);
    SwayDesktop::instance() = new SwayDesktop(std::move(setup));
    ::testing::AddGlobalTestEnvironment(SwayDesktop::instance());
    return RUN_ALL_TESTS();
}

} // namespace zv::e2e
