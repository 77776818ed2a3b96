// Expansion on a Wayland desktop, end to end: the real lumeno-zivadari registers its input method engine on the
// session's IBus, which the user has chosen as the input source (`ibus engine`), and snippets expand in native
// Wayland GTK 3 and GTK 4 editors as their toolkits hand the keys to IBus. No X server runs: the keys come from a
// virtual keyboard on sway, the text is read back over AT-SPI. Run by tests/e2e/wayland/run.
//
//   e2e_wayland PATH-TO-lumeno-zivadari PATH-TO-wayland_keyboard
#include "core/Clock.h"
#include "library/Placeholders.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include "../EditorView.h"
#include "../ProgramRun.h"
#include "StandInTrayHost.h"
#include "SwayDesktop.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

using namespace zv;
using namespace zv::e2e;

namespace {

const QString signature = QStringLiteral("Best regards\nYour Name");

// A native Wayland GTK editor with IBus as its input method, as a sway user sets it up: the IBus GTK module chosen
// explicitly (installing ibus-gtk3 would choose it for every locale anyway) and IBus's synchronous key handling,
// without which IBus 1.5.27's GTK 4 module delivers keys out of order and its GTK 3 module resets the field after
// the first key of a line, so that an abbreviation typed first on a line never expands.
const EditorKind editorKinds[] = {
    {"mousepad (GTK 3)",
     "mousepad",
     {"--disable-server"},
     {{"GTK_IM_MODULE", "ibus"}, {"IBUS_ENABLE_SYNC_MODE", "1"}},
     true},
    {"gnome-text-editor (GTK 4)",
     "gnome-text-editor",
     {"--standalone"},
     {{"GTK_IM_MODULE", "ibus"}, {"IBUS_ENABLE_SYNC_MODE", "1"}},
     false},
};

// The user chooses the engine as the input source; IBus knows it once the program has registered it. The command's
// exit status says nothing here: it also applies the engine's layout with setxkbmap, which fails where no X server
// runs.
QString currentEngine()
{
    QProcess ibus;
    ibus.start("ibus", {"engine"});
    if (!ibus.waitForFinished(5000))
        return {};
    return QString::fromUtf8(ibus.readAllStandardOutput()).trimmed();
}

bool chooseEngine()
{
    return waitUntil(
        [] {
            QProcess::execute("ibus", {"engine", "lumeno-zivadari"});
            return currentEngine() == "lumeno-zivadari";
        },
        30000);
}

class WaylandE2E : public SwayDesktopTest
{
};

// The bar of the run's desktop, on its session bus before the program starts.
StandInTrayHost& trayHost()
{
    static auto* host = new StandInTrayHost;
    return *host;
}

QString today()
{
    const SystemClock clock;
    return Placeholders::expand("{date}", Placeholders::currentContext(clock.now(), std::nullopt)).text;
}

// A Wayland session types through the input method, which the user chooses; nothing there is granted the X11
// permission to watch keys, so the tray menu, as a bar reads it over the session bus, never asks for it. (First: a
// later test ends the program.)
TEST_F(WaylandE2E, TheTrayMenuOffersNoPermissionToWatchKeys)
{
    const std::optional<QStringList> rows = trayHost().openMenu();
    ASSERT_TRUE(rows) << trayHost().problem().toStdString();
    EXPECT_TRUE(rows->contains(QStringLiteral("Pause Expansion/For 1 Hour"))) << rows->join(" | ").toStdString();
    for (const QString& row : *rows)
        EXPECT_FALSE(row.startsWith(QStringLiteral("Allow Accessibility"))) << row.toStdString();
}

TEST_F(WaylandE2E, SnippetsExpandInNativeGtkEditors)
{
    struct Case
    {
        const char* name;
        QString typed;
        QString expected;
        // The engine moves the caret back to {cursor} with forwarded Left presses. IBus 1.5.27's GTK 4 module
        // hands a forwarded key back to its own input context instead of the widget, which drops any key that
        // types no character: there the caret stays after the snippet.
        bool movesCaret = false;
    };
    const QString date = today();
    const std::vector<Case> cases {
        {"plain", "x ;thx", "x " + thanks},
        {"two lines", "x ;sig", "x " + signature},
        {"first in the field", ";sig", signature},
        {"first on a line", "x\n;thx", "x\n" + thanks},
        {"a placeholder", "x ;wdt", "x Today is " + date + "."},
        // The key typed right after lands where {cursor} put the caret.
        {"{cursor}", "x ;grtX", "x Hello X, bye", true},
        {"two in a row", ";thx;thx", thanks + thanks},
    };
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.movesCaret && !editor->takesForwardedKeys())
                continue;
            editor->clear(keyboard());
            keyboard().type(c.typed);
            EXPECT_TRUE(editor->view().becomes(c.expected)) << editor->view().text().toStdString();
        }
    }
}

// The keys typed while the engine removes the abbreviation and commits the snippet come after the snippet, at
// any typing speed.
TEST_F(WaylandE2E, TextTypedRightAfterAnAbbreviationFollowsTheSnippetAtAnySpeed)
{
    const int msPerKey[] = {10, 40, 100, 250};
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        for (const int ms : msPerKey) {
            SCOPED_TRACE(ms);
            editor->clear(keyboard());
            keyboard().type("x ;thx yz", ms);
            EXPECT_TRUE(editor->view().becomes("x " + thanks + " yz")) << editor->view().text().toStdString();
        }
    }
}

// The engine takes the caret back to {cursor} with forwarded keys; a key typed so fast that GTK already holds it
// goes in behind them, at the mark.
TEST_F(WaylandE2E, TheKeyTypedRightAfterASnippetWithACursorMarkGoesInThereAtAnySpeed)
{
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        if (!editor->takesForwardedKeys())
            continue;
        for (const int ms : {0, 0, 0, 10}) {
            SCOPED_TRACE(ms);
            editor->clear(keyboard());
            keyboard().type("x ;grtX", ms);
            EXPECT_TRUE(editor->view().becomes("x Hello X, bye")) << editor->view().text().toStdString();
        }
    }
}

// sway gives programs no shortcuts of their own: the user binds the command line in sway's configuration. Its key
// opens the search panel with the keyboard, as the program's own hot key does elsewhere, and Escape gives the
// keyboard back to the editor.
TEST_F(WaylandE2E, KeyBoundToTheCommandInSwaysConfigurationOpensTheSearchPanel)
{
    NativeEditor& editor = *editors().front();
    editor.clear(keyboard());
    const QString searchTitle = QStringLiteral("Search Zivadari");
    const QString binding = QStringLiteral("bindsym ctrl+shift+f9 exec '%1' --search").arg(ProgramRun::path());
    ASSERT_EQ(QProcess::execute("swaymsg", {"-q", binding}), 0) << binding.toStdString();
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing == 0 ? "first showing" : "second showing");
        keyboard().key("ctrl+shift+F9");
        ASSERT_TRUE(waitUntil([&] { return swayHasTitledWindow(swayWindowTree(), searchTitle, true); }, 15000))
            << "no search panel with the keyboard";
        keyboard().key("Escape");
        EXPECT_TRUE(waitUntil([&] { return !swayHasTitledWindow(swayWindowTree(), searchTitle, false); }, 10000));
        keyboard().type("x");
        EXPECT_TRUE(editor.view().becomes("x")) << editor.view().text().toStdString();
        keyboard().key("BackSpace");
        ASSERT_TRUE(editor.view().becomes({}));
    }
}

// Return in the search panel that the bound command opened puts the chosen snippet into the field the panel was
// opened from: the panel gives the keyboard back and the input method commits the snippet there.
TEST_F(WaylandE2E, ReturnInTheSearchPanelOfTheBoundCommandInsertsTheSnippet)
{
    NativeEditor& editor = *editors().front();
    editor.clear(keyboard());
    const QString searchTitle = QStringLiteral("Search Zivadari");
    const QString binding = QStringLiteral("bindsym ctrl+shift+f9 exec '%1' --search").arg(ProgramRun::path());
    ASSERT_EQ(QProcess::execute("swaymsg", {"-q", binding}), 0) << binding.toStdString();
    keyboard().type("x ");
    ASSERT_TRUE(editor.view().becomes("x "));
    keyboard().key("ctrl+shift+F9");
    ASSERT_TRUE(waitUntil([&] { return swayHasTitledWindow(swayWindowTree(), searchTitle, true); }, 15000))
        << "no search panel with the keyboard";
    keyboard().type(";thx");
    keyboard().key("Return");
    EXPECT_TRUE(waitUntil([&] { return !swayHasTitledWindow(swayWindowTree(), searchTitle, false); }, 10000));
    EXPECT_TRUE(editor.view().becomes("x " + thanks)) << editor.view().text().toStdString();
}

// What a native Wayland client copied fills "{clipboard}", though the program never has the keyboard.
TEST_F(WaylandE2E, TheClipboardPlaceholderTakesWhatANativeClientCopied)
{
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        const QString copied = QString("copied for %1").arg(editor->name());
        ASSERT_EQ(QProcess::execute("wl-copy", {copied}), 0);
        editor->clear(keyboard());
        keyboard().type(";wcb");
        EXPECT_TRUE(editor->view().becomes("Copied: " + copied + ".")) << editor->view().text().toStdString();
    }
}

// The program again, with gnome-text-editor excluded by the application id its window has on sway: sway's window
// list names the focused window's application, and nothing expands there, while mousepad still expands.
TEST_F(WaylandE2E, NothingExpandsInAnApplicationExcludedByItsWaylandId)
{
    RunningApp& program = desktop().program();
    program.stop();
    QFile file(program.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject settings = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    settings.insert("excludedApps", QJsonArray {"org.gnome.TextEditor"});
    program.writeSettings(settings);
    program.restart();
    ASSERT_TRUE(chooseEngine()) << "IBus did not take the program's engine again";
    for (const auto& editor : editors()) {
        SCOPED_TRACE(editor->name());
        const bool excluded = QString(editor->name()).startsWith("gnome-text-editor");
        // The program may still be reading its library: mousepad is typed into until it expands.
        const QDeadlineTimer deadline(excluded ? 0 : 20000);
        do {
            editor->clear(keyboard());
            keyboard().type("x ;thx");
        } while (!excluded && !editor->view().becomes("x " + thanks, 2000) && !deadline.hasExpired());
        if (excluded) {
            ASSERT_TRUE(editor->view().becomes("x ;thx")) << editor->view().text().toStdString();
            settle(1000);
        }
        EXPECT_EQ(editor->view().text(), excluded ? "x ;thx" : "x " + thanks);
    }
}

// Last: it ends the program. Its engine leaves IBus with it, and the fields get their keys untouched again.
TEST_F(WaylandE2E, KeysPassUntouchedOnceTheProgramEnds)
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
    return swayTestMain(
        argc, argv,
        {.beforeProgram = []() -> std::optional<QString> {
             if (trayHost().start())
                 return std::nullopt;
             return QStringLiteral("the stand-in tray could not take its name on the session bus");
         },
         .snippets = {{";wdt", "Today is {date}."}, {";grt", "Hello {cursor}, bye"}, {";wcb", "Copied: {clipboard}."}},
         .prepare = []() -> std::optional<QString> {
             if (chooseEngine())
                 return std::nullopt;
             return QStringLiteral("IBus never listed the program's engine (ibus engine lumeno-zivadari)");
         },
         .editors = editorKinds,
         .warmUpTyped = "x ;grt",
         .warmUpExpanded = "x Hello , bye"});
}
