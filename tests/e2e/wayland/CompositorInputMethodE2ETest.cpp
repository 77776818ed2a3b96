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
#include "SwayDesktop.h"

#include <cstdio>
#include <memory>
#include <optional>

using namespace zv;
using namespace zv::e2e;

namespace {

const QString greeting = QStringLiteral("Grüße aus Köln — 日本語 ✓ 👍🏽");

// A native Wayland GTK editor on its toolkit's Wayland input method module, which speaks the text input protocol
// to the compositor: GTK 4 chooses it by itself where no IBus module is installed, GTK 3 only when asked, so the
// module is named here as a sway user sets it.
const EditorKind editorKinds[] = {
    {"gnome-text-editor (GTK 4)", "gnome-text-editor", {"--standalone"}, {{"GTK_IM_MODULE", "wayland"}}, false},
    {"mousepad (GTK 3)", "mousepad", {"--disable-server"}, {{"GTK_IM_MODULE", "wayland"}}, false},
};

class CompositorE2E : public SwayDesktopTest
{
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
    desktop().program().stop();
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
    return swayTestMain(argc, argv,
                        {.snippets = {{";grt", greeting}, {";bye", "See you {cursor}soon"}},
                         .editors = editorKinds,
                         .warmUpTyped = "x ;grt",
                         .warmUpExpanded = "x " + greeting});
}
