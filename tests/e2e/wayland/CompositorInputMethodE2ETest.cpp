// Expansion on a wlroots compositor where no IBus runs, end to end: the real lumeno-zivadari becomes sway's input
// method (input-method-unstable-v2) by itself, and snippets expand in native Wayland GTK editors whose toolkits
// speak the text input protocol to sway. No X server and no ibus-daemon run: the keys come from a virtual keyboard
// on sway, the text is read back over AT-SPI. Run by tests/e2e/wayland/run with E2E_WAYLAND_IBUS=0.
//
//   e2e_wayland_compositor PATH-TO-lumeno-zivadari PATH-TO-wayland_keyboard
#include <QApplication>
#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include "platform/waylandim/WaylandInputMethod.h"

#include "../EditorView.h"
#include "../ProgramRun.h"

#include <cstdio>
#include <memory>
#include <optional>

using namespace zv;
using namespace zv::e2e;

namespace {

const QString thanks = QStringLiteral("Thank you very much for your help!");
const QString greeting = QStringLiteral("Grüße aus Köln — 日本語 ✓ 👍🏽");
constexpr int keyMs = 30;

QString& keyboardPath()
{
    static QString path;
    return path;
}

// The user's keyboard: one virtual keyboard on sway for the whole run (WaylandKeyboard.cpp), which answers each
// line once sway has taken its keys.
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

    void type(const QString& text, int msPerKey = keyMs)
    {
        command("type " + QString::number(msPerKey) + ' ' + text, int(text.size()) * msPerKey);
    }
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

QJsonObject swayTree()
{
    QProcess swaymsg;
    swaymsg.start("swaymsg", {"-t", "get_tree", "-r"});
    if (!swaymsg.waitForFinished(5000))
        return {};
    return QJsonDocument::fromJson(swaymsg.readAllStandardOutput()).object();
}

bool hasWindow(const QJsonObject& node, qint64 pid, bool focused)
{
    if (node.value("pid").toInteger() == pid && (!focused || node.value("focused").toBool()))
        return true;
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(children).toArray())
            if (hasWindow(child.toObject(), pid, focused))
                return true;
    return false;
}

// A native Wayland GTK editor on its toolkit's Wayland input method module, which speaks the text input protocol
// to the compositor: GTK 4 chooses it by itself where no IBus module is installed, GTK 3 only when asked, so the
// module is named here as a sway user sets it.
struct EditorKind
{
    const char* name;
    QString program;
    QStringList arguments;
};

const EditorKind editorKinds[] = {
    {"gnome-text-editor (GTK 4)", "gnome-text-editor", {"--standalone"}},
    {"mousepad (GTK 3)", "mousepad", {"--disable-server"}},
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
    Editor& view() { return m_view; }

    std::optional<QString> start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("GDK_BACKEND", "wayland");
        env.insert("GTK_IM_MODULE", "wayland");
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(m_kind.program, m_kind.arguments);
        if (!m_process.waitForStarted(5000))
            return "it did not start: " + m_process.errorString();
        const qint64 pid = m_process.processId();
        if (!waitUntil([&] { return hasWindow(swayTree(), pid, false); }, 30000))
            return QStringLiteral("no window of it appeared on sway");
        if (!waitUntil([&] { return m_view.find(pid); }, 30000))
            return QStringLiteral("no text view of it on the accessibility bus");
        return std::nullopt;
    }

    bool focus()
    {
        const qint64 pid = m_process.processId();
        if (hasWindow(swayTree(), pid, true))
            return true;
        QProcess::execute("swaymsg", {"-q", QString("[pid=%1] focus").arg(pid)});
        return waitUntil([&] { return hasWindow(swayTree(), pid, true); }, 10000);
    }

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

// The keyboard, the program and the editors, started once for the run.
class CompositorDesktop : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (auto problem = m_keyboard.start()) {
            m_problem = *problem;
            return;
        }
        m_program.start();
        if (::testing::Test::HasFatalFailure()) {
            m_problem = QStringLiteral("the program did not start");
            return;
        }
        m_program.addSnippets({{";grt", greeting}, {";bye", "See you {cursor}soon"}});
        for (const EditorKind& kind : editorKinds) {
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

    static CompositorDesktop* instance;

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
            m_keyboard.type("x ;grt");
            if (editor.view().becomes("x " + greeting, 2000))
                return std::nullopt;
        }
        return "nothing typed expanded: \"" + editor.view().text() + '"';
    }

    WaylandKeyboard m_keyboard;
    RunningApp m_program;
    std::vector<std::unique_ptr<NativeEditor>> m_editors;
    QString m_problem;
};

CompositorDesktop* CompositorDesktop::instance = nullptr;

class CompositorE2E : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CompositorDesktop::instance->problem().isEmpty())
            << CompositorDesktop::instance->problem().toStdString();
    }

    WaylandKeyboard& keyboard() { return CompositorDesktop::instance->keyboard(); }
    const std::vector<std::unique_ptr<NativeEditor>>& editors() { return CompositorDesktop::instance->editors(); }
};

TEST_F(CompositorE2E, SnippetsExpandWithTheProgramAsTheCompositorsInputMethod)
{
    struct Case
    {
        const char* name;
        QString typed;
        QString expected;
    };
    const std::vector<Case> cases {
        {"plain", "x ;thx", "x " + thanks},
        {"first in the field", ";thx", thanks},
        {"Unicode beyond the keyboard", "x ;grt", "x " + greeting},
        {"two in a row", ";thx;grt", thanks + greeting},
        // The caret goes back to {cursor}, and the key typed right after lands there.
        {"{cursor}", "x ;byeX", "x See you Xsoon"},
        {"keys it does not use pass untouched", "Hello, World! ;th x", "Hello, World! ;th x"},
    };
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            editor->clear(keyboard());
            keyboard().type(c.typed);
            EXPECT_TRUE(editor->view().becomes(c.expected)) << editor->view().text().toStdString();
        }
    }
}

// The keys typed while the program removes the abbreviation and commits the snippet come after the snippet, at any
// typing speed.
TEST_F(CompositorE2E, TextTypedRightAfterAnAbbreviationFollowsTheSnippetAtAnySpeed)
{
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        for (const int ms : {0, 10, 40, 100, 250}) {
            SCOPED_TRACE(ms);
            editor->clear(keyboard());
            keyboard().type("x ;thx yz", ms);
            EXPECT_TRUE(editor->view().becomes("x " + thanks + " yz")) << editor->view().text().toStdString();
        }
    }
}

// The caret moved away from a half-typed abbreviation (a click, here over the accessibility bus): what was typed
// before no longer precedes it, and the rest of the abbreviation typed there expands nothing.
TEST_F(CompositorE2E, AnAbbreviationBrokenByAMovedCaretDoesNotExpand)
{
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        editor->clear(keyboard());
        keyboard().type("ab ;th");
        ASSERT_TRUE(editor->view().becomes("ab ;th")) << editor->view().text().toStdString();
        ASSERT_TRUE(editor->view().setCaret(1));
        ASSERT_TRUE(waitUntil([&] { return editor->view().caret() == 1; }, 5000));
        // A hand goes from the mouse to the keys: GTK 3 tells the compositor about the moved caret with its next
        // frame, up to some 30 ms after the accessibility bus has it, and a key typed sooner than that is taken as
        // typed where the caret was.
        QThread::msleep(150);
        keyboard().type("x");
        EXPECT_TRUE(editor->view().becomes("axb ;th")) << editor->view().text().toStdString();
    }
}

// sway serves one input method per seat: a second one, here the same engine in this test, is told that another
// holds the seat and takes no keys, while the program's keeps expanding.
TEST_F(CompositorE2E, ASecondInputMethodLearnsThatTheSeatIsTaken)
{
    WaylandInputMethod second;
    ASSERT_TRUE(second.start([](const InputMethodEvent&) { return true; })) << second.failure().toStdString();
    EXPECT_TRUE(second.anotherHoldsTheSeat());
    EXPECT_FALSE(second.isChosen());
    const auto& editor = editors().front();
    editor->clear(keyboard());
    keyboard().type("x ;thx");
    EXPECT_TRUE(editor->view().becomes("x " + thanks)) << editor->view().text().toStdString();
}

// Last: it ends the program, and sway gives the keys to the fields untouched again.
TEST_F(CompositorE2E, KeysPassUntouchedOnceTheProgramEnds)
{
    CompositorDesktop::instance->program().stop();
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        editor->clear(keyboard());
        keyboard().type("x ;thx yz");
        EXPECT_TRUE(editor->view().becomes("x ;thx yz")) << editor->view().text().toStdString();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PATH-TO-lumeno-zivadari PATH-TO-wayland_keyboard\n", argv[0]);
        return 2;
    }
    ProgramRun::path() = QString::fromLocal8Bit(argv[1]);
    keyboardPath() = QString::fromLocal8Bit(argv[2]);
    CompositorDesktop::instance = new CompositorDesktop;
    ::testing::AddGlobalTestEnvironment(CompositorDesktop::instance);
    return RUN_ALL_TESTS();
}
