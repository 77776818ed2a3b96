// The program's windows, panels and tray end to end, as a user works them with the keyboard and the mouse: run by
// tests/e2e/run under a window manager (see tests/e2e/CMakeLists.txt), against mousepad.
#include "core/Text.h"
#include "library/SnippetStore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <gtest/gtest.h>

#include "AppE2E.h"
#include "E2ESupport.h"
#include "ProgramRun.h"
#include "TerminalCapture.h"
#include "XClipboard.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

// Xlib and libatspi last: Xlib's macros (Status, Bool, None) break Qt headers.
#include <X11/Xlib.h>
#include <atspi/atspi.h>

#include "AccessibleControls.h"
#include "EditorView.h"
#include "FocusAnnouncements.h"
#include "FocusedControl.h"
#include "ForeignWindow.h"
#include "Panels.h"
#include "RingSides.h"
#include "ScreenGrab.h"
#include "StandInSettingsManager.h"
#include "TrayMenu.h"
#include "TreeWalk.h"
#include "TypingWindow.h"
#include "XConnection.h"
#include "XWindows.h"

using namespace zv;
using namespace zv::e2e;

namespace {

// The windows, panels and tray, which tests/e2e/run starts under a window manager (see tests/e2e/CMakeLists.txt);
// AppE2E's own tests run on a bare server.
class DesktopE2E : public AppE2E
{
};

// The text of `key` in the JSON settings file at `path`; empty while the file or the key is missing.
QString settingText(const QString& path, const QString& key)
{
    QFile settings(path);
    if (!settings.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(settings.readAll()).object().value(key).toString();
}

// The copies the clipboard history of `app` holds: it writes one file per copy, named by the copy's id, before it
// lists the copy (in the same step), so a new file is the program's notice that it took the copy in.
int recordedCopies(const RunningApp& app)
{
    const QDir folder(app.home() + "/.local/state/Lumeno Zivadari/Clipboard History");
    const QStringList names = folder.entryList(QDir::Files);
    return int(std::count_if(names.begin(), names.end(), [](const QString& name) { return !QUuid(name).isNull(); }));
}

// A password prompt that quits on Return (as sudo's and ssh's graphical prompts do) never tells that its field lost
// the focus: what is typed into it stays as typed, and once it is gone, expansion works again in a terminal, which
// has no accessible field of its own to take the focus.
TEST_F(DesktopE2E, PasswordPromptThatQuitsOnReturnStopsExpansionOnlyWhileItIsOpen)
{
    RunningApp app;
    app.start();
    TerminalCapture capture;
    ForeignWindow terminal("xterm", QStringList {"-e"} + capture.command());
    ASSERT_TRUE(terminal.isFocused()) << "no terminal to type into";
    ASSERT_TRUE(waitUntil([&] { return capture.isReady(); }, 10000)) << "the terminal runs no cat";
    const int rounds = 3;
    int typedInThePrompt = 0, expandedAfter = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        QProcess prompt;
        prompt.start("zenity", {"--password", "--title", "Password prompt"});
        ASSERT_TRUE(prompt.waitForStarted(5000));
        const QString window = firstVisibleWindow({"--pid", QString::number(prompt.processId())}, 20000);
        ASSERT_FALSE(window.isEmpty()) << "zenity showed no window";
        focusWindow(window);
        // Its field on the accessibility bus, with the focus, before the user types.
        settle(500);
        typeText(";thx");
        xdotool({"key", "Return"});
        ASSERT_TRUE(prompt.waitForFinished(5000)) << "the prompt did not quit on Return";
        const QString password = QString::fromUtf8(prompt.readAllStandardOutput()).trimmed();
        EXPECT_EQ(password, ";thx") << "expanded in a password field";
        typedInThePrompt += password == ";thx" ? 1 : 0;

        focusWindow(terminal.window());
        settle(300);
        const qsizetype before = capture.text().size();
        typeText(";thx ");
        const bool expanded = waitUntil([&] { return capture.text().mid(before) == thanks + " "; }, 3000);
        EXPECT_TRUE(expanded) << capture.text().mid(before).toStdString();
        expandedAfter += expanded ? 1 : 0;
    }
    RecordProperty("typedInThePrompt", typedInThePrompt);
    RecordProperty("expandedAfter", expandedAfter);
}

TEST_F(DesktopE2E, TrayMenuPausesAndResumesExpansion)
{
    RunningApp app;
    app.start();
    focusEditor();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    settle(500);

    chooseInTrayMenu(app.pid(), pauseForOneHour);
    settle(300);
    focusEditor();
    editor->clear();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx") << "expanded while paused";

    chooseInTrayMenu(app.pid(), resumeExpansion);
    settle(300);
    focusEditor();
    editor->clear();
    typeText(";thx");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    settle(500);
}

TEST_F(DesktopE2E, AboutOpensOnceHoweverOftenItIsChosen)
{
    RunningApp app;
    app.start();
    for (int i = 0; i < 3; ++i) {
        chooseInTrayMenu(app.pid(), aboutZivadari);
        ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "About Zivadari").isEmpty(); }));
    }
    xdotool({"mousemove", "640", "700"});
    settle(1000);
    EXPECT_EQ(windowsNamed(app.pid(), "About Zivadari").size(), 1);
}

TEST_F(DesktopE2E, QuitFromTheTrayEndsTheProgramCleanly)
{
    RunningApp app;
    app.start();
    chooseInTrayMenu(app.pid(), quitProgram);
    const std::optional<int> status = app.waitForExit(10000);
    ASSERT_TRUE(status) << "still running after Quit";
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(visibleWindows(app.pid()).isEmpty());
}

// Waits for the welcome guide of the program and closes it with "Later", the button at the middle of its bottom edge.
void closeWelcomeGuide(qint64 pid)
{
    QString guide;
    ASSERT_TRUE(waitUntil([&] { return !(guide = windowNamed(pid, "Welcome to Zivadari")).isEmpty(); }));
    const int height = windowSize(guide).height();
    ASSERT_GT(height, 100);
    xdotool({"mousemove", "--window", guide, "280", QString::number(height - 41), "click", "1"});
    ASSERT_TRUE(waitUntil([&] { return windowNamed(pid, "Welcome to Zivadari").isEmpty(); }));
}

TEST_F(DesktopE2E, WelcomeGuideShowsOnTheFirstStartOnly)
{
    RunningApp app;
    app.seenWelcome = false;
    app.start();
    QString guide;
    ASSERT_TRUE(waitUntil([&] { return !(guide = windowNamed(app.pid(), "Welcome to Zivadari")).isEmpty(); }));
    EXPECT_TRUE(windowIconSizes(guide).contains(QSize(32, 32))) << "the guide has no window icon";
    // However the guide closes, it counts as seen.
    closeWelcomeGuide(app.pid());
    ASSERT_FALSE(HasFatalFailure());
    chooseInTrayMenu(app.pid(), quitProgram);
    ASSERT_EQ(app.waitForExit(10000), 0);

    app.start();
    settle(1500);
    EXPECT_TRUE(windowNamed(app.pid(), "Welcome to Zivadari").isEmpty()) << "the guide came back";
    focusEditor();
}

TEST_F(DesktopE2E, SearchHotKeyOpensThePanelAtTheCaretAndReturnInsertsTheSnippet)
{
    RunningApp app;
    app.start();
    app.addSnippet(";pnq", "Inserted from the search panel");
    XConnection x;
    ASSERT_TRUE(x.display);

    // The program has read the edit (through its watcher, at the latest at the next poll) once it expands it;
    // the editor starts empty past the clipboard's restore.
    focusEditor();
    ASSERT_TRUE(expandsOnceRead(";pnq", "Inserted from the search panel")) << editor->text().toStdString();
    settle(450);
    editor->clear();
    typeText("Start ");
    ASSERT_TRUE(editor->becomes("Start "));
    // Each showing opens 8 px below mousepad's caret, left edges aligned; the mouse stays where it is, far from it.
    auto openBelowTheCaret = [&](const char* showing) {
        SCOPED_TRACE(showing);
        const QRect caret = editor->caretRect();
        ASSERT_GT(caret.height(), 0) << "mousepad reports no caret";
        ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle)) << "the search hot key opened no panel";
        const std::optional<Window> panel = mappedWindow(searchTitle);
        ASSERT_TRUE(panel);
        // On a busy machine the caret can come after the panel opened at the mouse; it then moves the panel.
        const QPoint belowTheCaret(caret.left(), caret.top() + caret.height() + 8);
        QRect frame;
        waitUntil([&] { return ((frame = x.geometry(*panel)).topLeft() - belowTheCaret).manhattanLength() <= 2; });
        EXPECT_EQ(frame.size(), QSize(520, 360));
        EXPECT_NEAR(frame.left(), caret.left(), 1) << "left edge at the caret";
        EXPECT_NEAR(frame.top(), caret.top() + caret.height() + 8, 1) << "top 8 below the caret";
    };
    xdotool({"mousemove", "1000", "700"});
    openBelowTheCaret("first showing");
    ASSERT_FALSE(HasFatalFailure());

    typeText("Inserted from");
    settle(300);
    xdotool({"key", "Return"});
    EXPECT_TRUE(panelGone(x, searchTitle));
    EXPECT_TRUE(editor->becomes("Start Inserted from the search panel")) << editor->text().toStdString();

    // The next showing finds the caret again; Escape closes the panel and gives the keyboard back to mousepad:
    // typing goes on there.
    openBelowTheCaret("after an insertion");
    ASSERT_FALSE(HasFatalFailure());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
    typeText("!");
    EXPECT_TRUE(editor->becomes("Start Inserted from the search panel!")) << editor->text().toStdString();

    openBelowTheCaret("after Escape");
    ASSERT_FALSE(HasFatalFailure());
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
}

TEST_F(DesktopE2E, ClipboardHotKeyOpensTheHistoryAndPastesAnEarlierCopy)
{
    RunningApp app;
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    XConnection x;
    int copies = recordedCopies(app);
    for (const QString& copy : {QStringLiteral("first copy"), QStringLiteral("second copy")}) {
        QProcess xclip;
        xclip.start("xclip", {"-selection", "clipboard", "-i"});
        xclip.write(copy.toUtf8());
        xclip.closeWriteChannel();
        ASSERT_TRUE(xclip.waitForFinished(3000));
        ASSERT_TRUE(waitUntil([&] { return clipboardText() == copy; }));
        ASSERT_TRUE(waitUntil([&] { return recordedCopies(app) == copies + 1; }))
            << "not recorded: " << copy.toStdString();
        ++copies;
    }
    focusEditor();
    ASSERT_TRUE(openPanel(x, historyKeys(), historyTitle)) << "the clipboard hot key opened no panel";
    xdotool({"key", "Down"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(panelGone(x, historyTitle));
    EXPECT_TRUE(editor->becomes("first copy")) << editor->text().toStdString();

    ASSERT_TRUE(openPanel(x, historyKeys(), historyTitle));
    xdotool({"key", historyKeys()});
    EXPECT_TRUE(panelGone(x, historyTitle)) << "the hot key toggles";
}

// A new user's shortcuts, nothing chosen on a fresh home: both open their panels under the window manager of the
// run (xfwm4, openbox, fluxbox and i3 in their stock setups all hold Alt+Space, i3 Shift+Alt+Space as well).
TEST_F(DesktopE2E, DefaultShortcutsOpenTheirPanels)
{
    RunningApp app;
    // Clipboard history starts off, and its shortcut with it.
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    XConnection x;
    ASSERT_TRUE(x.display);
    const struct
    {
        QString keys;
        QString title;
    } panels[] = {{searchKeys(), searchTitle}, {historyKeys(), historyTitle}};
    for (const auto& panel : panels) {
        SCOPED_TRACE(panel.keys.toStdString());
        focusEditor();
        EXPECT_TRUE(openPanel(x, panel.keys, panel.title)) << "the default shortcut opened no panel";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(panelGone(x, panel.title));
    }
}

const struct
{
    const char* option;
    QString title;
} commandPanels[] = {{"--search", searchTitle}, {"--clipboard-history", historyTitle}};

// What a desktop's own shortcut runs where no hot key reaches the program: the running copy opens the panel as
// on its hot key, the launch ends at once, and Escape gives the keyboard back to the editor; Return in the search
// panel inserts the snippet there.
TEST_F(DesktopE2E, CommandLineOpensEachPanelInTheRunningCopy)
{
    RunningApp app;
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    app.addSnippet(";pcl", "Inserted by the command line");
    XConnection x;
    ASSERT_TRUE(x.display);
    focusEditor();
    ASSERT_TRUE(expandsOnceRead(";pcl", "Inserted by the command line")) << editor->text().toStdString();
    settle(450);
    editor->clear();
    typeText("Start ");
    ASSERT_TRUE(editor->becomes("Start "));
    for (const auto& panel : commandPanels) {
        SCOPED_TRACE(panel.option);
        EXPECT_EQ(app.launchAgain(10000, {QString::fromUtf8(panel.option)}), 0) << "the launch did not hand over";
        ASSERT_TRUE(panelHasTheKeyboard(x, panel.title)) << "no panel with the keyboard";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(panelGone(x, panel.title));
        typeText("!");
        EXPECT_TRUE(editor->becomes("Start !")) << editor->text().toStdString();
        xdotool({"key", "BackSpace"});
        ASSERT_TRUE(editor->becomes("Start "));
    }
    ASSERT_EQ(app.launchAgain(10000, {"--search"}), 0);
    ASSERT_TRUE(panelHasTheKeyboard(x, searchTitle));
    typeText("Inserted by");
    settle(300);
    xdotool({"key", "Return"});
    EXPECT_TRUE(panelGone(x, searchTitle));
    EXPECT_TRUE(editor->becomes("Start Inserted by the command line")) << editor->text().toStdString();
    EXPECT_TRUE(app.running());
}

// With no copy running the command starts the program, which stays, and opens the panel.
TEST_F(DesktopE2E, CommandLineStartsTheProgramAndOpensThePanel)
{
    for (const auto& panel : commandPanels) {
        SCOPED_TRACE(panel.option);
        RunningApp app;
        app.writeSettings({{"clipboardHistoryEnabled", true}});
        focusEditor();
        typeText("x");
        ASSERT_TRUE(editor->becomes("x"));
        app.start({QString::fromUtf8(panel.option)});
        ASSERT_FALSE(HasFatalFailure());
        XConnection x;
        ASSERT_TRUE(panelHasTheKeyboard(x, panel.title)) << "no panel with the keyboard";
        xdotool({"key", "Escape"});
        EXPECT_TRUE(panelGone(x, panel.title));
        typeText("y");
        EXPECT_TRUE(editor->becomes("xy")) << editor->text().toStdString();
        EXPECT_TRUE(app.running());
        editor->clear();
    }
}

TEST_F(DesktopE2E, HotKeyToPanelLatency)
{
    RunningApp app;
    app.start();
    XConnection x;
    focusEditor();
    // The first showing makes the panel; the figure is for the showings after it.
    ASSERT_TRUE(openPanel(x, searchKeys(), searchTitle));
    const std::optional<Window> panel = mappedWindow(searchTitle);
    ASSERT_TRUE(panel);
    xdotool({"key", "Escape"});
    ASSERT_TRUE(waitUntil([&] { return !x.isMapped(*panel); }));
    std::vector<double> latencies;
    for (int i = 0; i < 20; ++i) {
        const std::optional<double> ms = openPanel(x, searchKeys(), searchTitle, panel);
        ASSERT_TRUE(ms) << "press " << i;
        latencies.push_back(*ms);
        xdotool({"key", "Escape"});
        ASSERT_TRUE(waitUntil([&] { return !x.isMapped(*panel); }));
    }
    std::sort(latencies.begin(), latencies.end());
    const double median = (latencies[9] + latencies[10]) / 2;
    std::printf("hot key → search panel shown and focused: median %.1f ms, min %.1f ms, max %.1f ms (20 presses)\n",
                median, latencies.front(), latencies.back());
    RecordProperty("panel_latency_median_ms", QString::number(median, 'f', 1).toStdString());
}

// A user coming from AutoKey and espanso starts the program the first time: the welcome guide offers their
// snippets, and its Import brings both folders' snippets into the library, each telling its result.
TEST_F(DesktopE2E, FirstStartOffersTheSnippetsOfAutoKeyAndEspansoFoundInTheHome)
{
    RunningApp app;
    app.seenWelcome = false;
    const QString phrases = app.home() + "/.config/autokey/data/My Phrases/";
    ASSERT_TRUE(writeFile(phrases + ".folder.json", R"({"type": "folder", "title": "My Phrases"})"));
    ASSERT_TRUE(writeFile(phrases + "Signature.txt", "Best regards,\n<cursor>Ann"));
    ASSERT_TRUE(
        writeFile(phrases + ".Signature.json",
                  R"({"type": "phrase", "description": "Signature", "abbreviation": {"abbreviations": ["sig"]}})"));
    ASSERT_TRUE(writeFile(app.home() + "/.config/espanso/match/base.yml",
                          "matches:\n  - trigger: \":bye\"\n    replace: \"Goodbye $|$\"\n"));
    app.start();
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Welcome to Zivadari").isEmpty(); }));
    const QString offer = QStringLiteral("Snippets from AutoKey and espanso were found on this computer. Import them: "
                                         "each of their folders or files becomes a group here, and nothing there "
                                         "changes.");
    AtspiAccessible* text = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (text = accessibleNamed(app.pid(), offer, ATSPI_ROLE_LABEL)); }, 10000))
        << accessibleApplications(app.pid()).toStdString();
    if (text)
        g_object_unref(text);
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("Import"), ATSPI_ROLE_PUSH_BUTTON));

    // One folder after the other: the second import starts when the first one's alert is closed.
    EXPECT_TRUE(waitUntil([&] { return app.abbreviations().contains("sig"); }, 15000)) << "AutoKey's phrase is missing";
    EXPECT_FALSE(app.abbreviations().contains(":bye"));
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("OK"), ATSPI_ROLE_PUSH_BUTTON));
    EXPECT_TRUE(waitUntil([&] { return app.abbreviations().contains(":bye"); }, 15000)) << "espanso's match is missing";
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("OK"), ATSPI_ROLE_PUSH_BUTTON));
    // The alert is modal: the guide takes no click until it is gone.
    ASSERT_TRUE(waitUntil([&] {
        AtspiAccessible* ok = accessibleNamed(app.pid(), QStringLiteral("OK"), ATSPI_ROLE_PUSH_BUTTON);
        if (ok)
            g_object_unref(ok);
        return ok == nullptr;
    })) << "the alert stayed";
    closeWelcomeGuide(app.pid());
}

// A search shortcut the window manager holds (a user's Alt+Space, which opens its window menu): the welcome guide
// says it is taken instead of telling the user to press it, and the tray menu leads to where it is changed.
TEST_F(DesktopE2E, SearchShortcutHeldByTheWindowManagerIsSaidToBeTaken)
{
    if (!underWindowManager())
        GTEST_SKIP() << "a bare server holds no shortcut";
    RunningApp app;
    app.seenWelcome = false;
    const QByteArray altSpace = R"({"keyCode":49,"modifiers":524288})";
    app.writeSettings({{"searchShortcut", QJsonObject {{"$data", QString::fromLatin1(altSpace.toBase64())}}}});
    app.start();
    ASSERT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), "Welcome to Zivadari").isEmpty(); }));
    const QString takenText = QStringLiteral("Alt+Space is taken by another program, often the window manager. Click "
                                             "Customize to choose another shortcut to find a snippet and insert it "
                                             "from anywhere.");
    AtspiAccessible* taken = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (taken = accessibleNamed(app.pid(), takenText, ATSPI_ROLE_LABEL)); }, 10000))
        << accessibleApplications(app.pid()).toStdString();
    if (taken)
        g_object_unref(taken);
    // The guide has a switch of the same name as the General page's.
    closeWelcomeGuide(app.pid());
    ASSERT_FALSE(HasFatalFailure());

    // The second row, below "Search Zivadari…": Customize opens the settings on the shortcut's page.
    chooseInTrayMenu(app.pid(), {"Down", "Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return !windowNamed(app.pid(), settingsTitle).isEmpty(); }, 10000));
    const auto onGeneralPage = [&] {
        AtspiAccessible* login = accessibleNamed(app.pid(), QStringLiteral("Open at login"));
        if (login)
            g_object_unref(login);
        return login != nullptr;
    };
    EXPECT_TRUE(waitUntil(onGeneralPage, 10000)) << "not the General page";
}

TEST_F(DesktopE2E, SettingsFromTheTrayOpenOneWindowAndOpenAtLoginWritesTheAutostartEntry)
{
    RunningApp app;
    app.start();
    const QString settings = openSettingsFromTheTray(app);
    ASSERT_FALSE(settings.isEmpty()) << "no settings window";
    EXPECT_TRUE(windowIconSizes(settings).contains(QSize(32, 32))) << "the settings window has no window icon";
    chooseInTrayMenu(app.pid(), openSettings);
    settle(800);
    EXPECT_EQ(windowsNamed(app.pid(), settingsTitle).size(), 1);

    const QString entry = app.home() + "/.config/autostart/lumeno-zivadari.desktop";
    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("Open at login")))
        << "no \"Open at login\" switch; " << accessibleApplications(app.pid()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(entry); }, 5000)) << "no autostart entry";
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString program = QFileInfo(ProgramRun::path()).canonicalFilePath();
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"") + program + QStringLiteral("\"\n"))) << text.toStdString();
    file.close();

    ASSERT_TRUE(pressNamed(app.pid(), QStringLiteral("Open at login")));
    EXPECT_TRUE(waitUntil([&] { return !QFile::exists(entry); }, 5000)) << "the autostart entry stayed";
}

TEST_F(DesktopE2E, SettingsKeptInAFolderReachASecondProgramWithItsOwnHome)
{
    QTemporaryDir shared;
    const QString folder = shared.path() + "/Sync";
    ASSERT_TRUE(QDir().mkpath(folder));

    RunningApp first;
    first.writeSettings({{"hasSeenWelcome", true}, {"expansionAnimation", "pop"}});
    first.start();
    ASSERT_FALSE(openSettingsFromTheTray(first).isEmpty()) << "no settings window";
    const QStringList before = visibleWindows(first.pid());
    ASSERT_TRUE(pressNamed(first.pid(), QStringLiteral("Keep settings in a folder")));
    // The folder dialog: its path field has the focus.
    const QString dialog = newWindow(first.pid(), before);
    ASSERT_FALSE(dialog.isEmpty()) << "no folder dialog";
    focusWindow(dialog);
    settle(300);
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    xdotool({"type", "--delay", "20", folder});
    xdotool({"key", "Return"});
    const QString file = folder + "/Lumeno Settings/zivadari.json";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(file); }, 10000)) << "nothing written to the folder";
    // One program per desktop session: the second computer's starts once the first has ended.
    first.stop();

    RunningApp second;
    second.writeSettings(
        {{"hasSeenWelcome", true}, {"settingsSync.enabled", true}, {"settingsSync.folderPath", folder}});
    second.start();
    const auto effect = [&] { return settingText(second.settingsPath(), "expansionAnimation"); };
    EXPECT_TRUE(waitUntil([&] { return effect() == "pop"; }, 10000)) << effect().toStdString();
}

// The snippet of the library file with `abbreviation`; empty when there is none.
QJsonObject snippetWith(const RunningApp& app, const QString& abbreviation)
{
    for (const QJsonValue& snippet : app.library().value("zivadari").toArray())
        if (snippet.toObject().value("abbreviation").toString() == abbreviation)
            return snippet.toObject();
    return {};
}

// The runs of the snippet's rich form, all paragraphs in a row.
QJsonArray richRuns(const QJsonObject& snippet)
{
    QJsonArray runs;
    for (const QJsonValue& paragraph : snippet.value("rich").toObject().value("paragraphs").toArray())
        for (const QJsonValue& run : paragraph.toObject().value("runs").toArray())
            runs.append(run);
    return runs;
}

// Clicks into the library window at a place of its snippet form. The form fills the window's right side, its
// fields right-aligned below the menu bar and the toolbar, the text box down to the footer lines.
void clickInForm(const QString& window, int fromRight, int fromTop, int fromBottom = 0)
{
    const QSize size = windowSize(window);
    ASSERT_GT(size.width(), 600) << "library window " << window.toStdString();
    const int y = fromBottom ? size.height() - fromBottom : fromTop;
    xdotool(
        {"mousemove", "--window", window, QString::number(size.width() - fromRight), QString::number(y), "click", "1"});
}

void focusNameField(const QString& window)
{
    clickInForm(window, 146, 100);
}

void focusTextField(const QString& window)
{
    clickInForm(window, 300, 0, 150);
}

// The library window as the user reaches it: starting the program again while it runs. Focused, on return.
QString openLibraryBySecondLaunch(const RunningApp& app)
{
    const std::optional<int> status = app.launchAgain(10000);
    EXPECT_EQ(status, 0) << "the second launch did not hand over and end";
    QString window;
    waitUntil([&] { return !(window = windowNamed(app.pid(), settingsTitle)).isEmpty(); }, 10000);
    if (!window.isEmpty())
        focusWindow(window);
    return window;
}

TEST_F(DesktopE2E, SnippetTypedIntoTheLibraryWindowExpandsAndKeepsAGroupSetFromOutside)
{
    RunningApp app;
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no library window after the second launch";

    // File › New Snippet: a new row in the file, selected, its form shown.
    const qsizetype before = app.abbreviations().size();
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().size() == before + 1; }, 10000)) << "no new snippet";
    focusNameField(window);
    xdotool({"key", "--clearmodifiers", "ctrl+a"});
    typeText("Meeting reply");
    xdotool({"key", "Tab", "ctrl+a"});
    typeText(";mtg");
    ASSERT_TRUE(waitUntil([&] { return !snippetWith(app, ";mtg").isEmpty(); }, 10000))
        << app.abbreviations().join(' ').toStdString();
    focusTextField(window);
    typeText("See you ");
    xdotool({"key", "--clearmodifiers", "ctrl+b"});
    typeText("tomorrow");
    xdotool({"key", "--clearmodifiers", "ctrl+b"});
    const auto written = [&] { return snippetWith(app, ";mtg").value("text").toString(); };
    ASSERT_TRUE(waitUntil([&] { return written() == "See you tomorrow"; }, 10000)) << written().toStdString();
    const QJsonObject made = snippetWith(app, ";mtg");
    EXPECT_EQ(made.value("name").toString(), "Meeting reply");
    const QJsonArray runs = richRuns(made);
    EXPECT_TRUE(runs.contains(QJsonObject {{"text", "See you "}})) << QJsonDocument(made).toJson().toStdString();
    EXPECT_TRUE(runs.contains(QJsonObject {{"text", "tomorrow"}, {"bold", true}}))
        << QJsonDocument(made).toJson().toStdString();

    // mousepad takes plain text only.
    focusEditor();
    typeText(";mtg");
    EXPECT_TRUE(editor->becomes("See you tomorrow")) << editor->text().toStdString();

    // Another computer moves the snippet into a new group while the form stays open; a snippet added in the same
    // write shows when the program has taken the file.
    QJsonObject root = app.library();
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString group = text::newUuid();
    QJsonArray groups = root.value("groups").toArray();
    groups.append(QJsonObject {{"id", group}, {"name", "Replies"}, {"modified", now}});
    root.insert("groups", groups);
    QJsonArray snippets = root.value("zivadari").toArray();
    for (QJsonValueRef entry : snippets) {
        QJsonObject snippet = entry.toObject();
        if (snippet.value("abbreviation").toString() == ";mtg") {
            snippet.insert("group", group);
            // Dated as the program dates an edit: after the version it changes, which the form's quick keystrokes
            // dated ahead of the clock. An older date would make it an old copy, which never replaces a newer edit.
            const QDateTime edited = QDateTime::fromString(snippet.value("modified").toString(), Qt::ISODate);
            snippet.insert("modified",
                           std::max(QDateTime::currentDateTimeUtc(), edited.addSecs(1)).toString(Qt::ISODate));
            entry = snippet;
        }
    }
    snippets.append(snippetJson(";ext", "Taken"));
    root.insert("zivadari", snippets);
    ASSERT_TRUE(writeFile(app.libraryPath(), QJsonDocument(root).toJson()));
    editor->clear();
    ASSERT_TRUE(expandsOnceRead(";ext", "Taken")) << editor->text().toStdString();

    // The next keystroke in the form saves the text and leaves the group as the other computer set it.
    focusWindow(window);
    typeText("!");
    ASSERT_TRUE(waitUntil([&] { return written() == "See you tomorrow!"; }, 10000)) << written().toStdString();
    EXPECT_EQ(snippetWith(app, ";mtg").value("group").toString(), group);
    focusEditor();
}

// The snippet with `name` in the library file; empty when there is none.
QJsonObject snippetNamed(const RunningApp& app, const QString& name)
{
    for (const QJsonValue& snippet : app.library().value("zivadari").toArray())
        if (snippet.toObject().value("name").toString() == name)
            return snippet.toObject();
    return {};
}

// A new snippet, from the library's New Snippet or from a copy's "Make Snippet…", opens with its name selected
// in the Name field: what the user types next names it.
TEST_F(DesktopE2E, NewSnippetAndMakeSnippetOpenTheFormWithTheNameReadyToType)
{
    RunningApp app;
    app.writeSettings({{"clipboardHistoryEnabled", true}});
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no library window after the second launch";

    const qsizetype before = app.abbreviations().size();
    xdotool({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().size() == before + 1; }, 10000)) << "no new snippet";
    typeText("Meeting reply");
    EXPECT_TRUE(waitUntil([&] { return !snippetNamed(app, "Meeting reply").isEmpty(); }, 10000))
        << "New Snippet did not leave the name ready to type";

    const int copies = recordedCopies(app);
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-i"});
    xclip.write("made from a copy");
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(3000));
    ASSERT_TRUE(waitUntil([&] { return clipboardText() == "made from a copy"; }));
    ASSERT_TRUE(waitUntil([&] { return recordedCopies(app) == copies + 1; })) << "the copy was not recorded";
    focusEditor();
    XConnection x;
    ASSERT_TRUE(openPanel(x, historyKeys(), historyTitle)) << "the clipboard hot key opened no panel";
    ASSERT_TRUE(pressNamed(app.pid(), QString::fromUtf8("Make Snippet\u2026"), ATSPI_ROLE_PUSH_BUTTON))
        << accessibleApplications(app.pid()).toStdString();
    const auto made = [&] {
        for (const QJsonValue& snippet : app.library().value("zivadari").toArray())
            if (snippet.toObject().value("text").toString() == "made from a copy")
                return snippet.toObject();
        return QJsonObject {};
    };
    ASSERT_TRUE(waitUntil([&] { return !made().isEmpty(); }, 10000)) << "no snippet made from the copy";
    EXPECT_EQ(made().value("name").toString(), "New Snippet");
    // The user comes to the library window (it may open behind the editor the panel gave the keyboard back to).
    focusWindow(window);
    typeText("From the clipboard");
    EXPECT_TRUE(waitUntil([&] { return made().value("name").toString() == "From the clipboard"; }, 10000))
        << made().value("name").toString().toStdString();
    focusEditor();
}

// Typing ";thx" into the abbreviation field of "Email address" passes ";t" and ";th" on the way; ";thx" itself
// belongs to "Thank you". Nothing of it may become an abbreviation that expands.
TEST_F(DesktopE2E, AbbreviationTypedInTheFormExpandsOnlyOnceFinishedAndAccepted)
{
    RunningApp app;
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no library window after the second launch";
    // The library opens on the first snippet by name.
    focusNameField(window);
    xdotool({"key", "Tab", "ctrl+a"});
    typeText(";thx");
    // Past the pause after which a typed abbreviation counts as finished, and past a poll of the file.
    settle(1500);
    EXPECT_EQ(app.abbreviations(), (QStringList {";date", ";email", ";sig", ";thx"}));

    focusEditor();
    typeText(";th");
    ASSERT_TRUE(editor->becomes(";th"));
    settle(800);
    EXPECT_EQ(editor->text(), ";th") << "a half-typed abbreviation expands";
    typeText("x");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    editor->clear();
    typeText(";email");
    EXPECT_TRUE(editor->becomes("you@example.com")) << editor->text().toStdString();
}

// The settings window from the tray, on its Expansion page, with the keyboard in the section list. A click low in
// the sidebar, below its rows and above its footer, gives the section list the keyboard without choosing a
// section; Down goes from General, where a run's first opening starts, to Expansion.
void openExpansionPage(const RunningApp& app)
{
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    focusWindow(window);
    const QSize size = windowSize(window);
    ASSERT_GT(size.height(), 400) << "settings window of " << size.width() << "x" << size.height();
    xdotool({"mousemove", "--window", window, "20", QString::number(size.height() - 180), "click", "1"});
    xdotool({"key", "--delay", "80", "Down"});
}

// The program's accessibility tree walked over and over, as a screen reader does, while the user goes through the
// settings window's sections with the keyboard: each section is made on its first showing and the one before it
// hides, scroll bars and all.
TEST_F(DesktopE2E, SettingsSectionsOpenWhileAScreenReaderWalksTheTree)
{
    RunningApp app;
    app.start();
    const QString window = openLibraryBySecondLaunch(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window after the second launch";
    TreeWalk walk(app.pid());
    ASSERT_TRUE(walk.run()) << accessibleApplications(app.pid()).toStdString();
    settle(300);
    ASSERT_TRUE(app.running()) << "the program ended while its tree was walked";

    // The section list gets the keyboard as in the prefix test; from Zivadari down to About and back, twice.
    const QSize size = windowSize(window);
    ASSERT_GT(size.height(), 400) << "settings window of " << size.width() << "x" << size.height();
    xdotool({"mousemove", "--window", window, "20", QString::number(size.height() - 180), "click", "1"});
    QStringList keys {"key", "--delay", "250"};
    for (int round = 0; round < 2; ++round)
        keys << QStringList(5, QStringLiteral("Down")) << QStringList(5, QStringLiteral("Up"));
    QProcess user;
    user.start(QStringLiteral("xdotool"), keys);
    ASSERT_TRUE(user.waitForStarted(5000));
    QDeadlineTimer deadline(60000);
    while (user.state() != QProcess::NotRunning && !deadline.hasExpired() && walk.run())
        QCoreApplication::processEvents();
    const bool keysDone = user.state() == QProcess::NotRunning || user.waitForFinished(5000);
    settle(300);

    ASSERT_TRUE(app.running()) << "the program ended while its tree was walked";
    EXPECT_TRUE(keysDone && user.exitCode() == 0) << "xdotool did not finish its keys";
    EXPECT_TRUE(walk.run()) << "the program left the accessibility bus";
    // The walk before the keys, at least one while they were pressed, and the one after them.
    EXPECT_GE(walk.walks(), 3) << "the tree was not walked while the sections changed";
    EXPECT_TRUE(walk.saw(QStringLiteral("Expand abbreviations while typing"))) << "the Expansion page was not seen";
}

// Tabbing through the settings window as a user without a mouse does: the switch that has the keyboard shows a ring
// in the accent colour all around it, in both appearances, and loses it when the focus moves on.
TEST_F(DesktopE2E, SwitchReachedWithTabShowsAnAccentRingUntilTheFocusMovesOn)
{
    const QString target = QStringLiteral("Open at login");
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        RunningApp app;
        app.writeSettings({{"appearance", dark ? "dark" : "light"}});
        app.start();
        const QString window = openSettingsFromTheTray(app);
        ASSERT_FALSE(window.isEmpty()) << "no settings window";
        focusWindow(window);

        std::optional<FocusedControl> focused = focusedControl(app.pid());
        QStringList passed;
        for (int tabs = 0; tabs < 30 && !(focused && focused->is(target, ATSPI_ROLE_CHECK_BOX)); ++tabs) {
            focused = tabFrom(app.pid(), focused);
            ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
            passed << QString::fromStdString(focused->describe());
        }
        ASSERT_TRUE(focused && focused->is(target, ATSPI_ROLE_CHECK_BOX))
            << "Tab never reached the switch; it passed " << passed.join(", ").toStdString();
        // Off, its track is grey: only the ring can have the accent's colour.
        ASSERT_FALSE(focused->checked) << "the switch is on";
        const QRect control = focused->extents;
        ASSERT_FALSE(control.isEmpty()) << focused->describe();

        const QColor accent = accentColour(dark);
        std::optional<RingSides> ring;
        EXPECT_TRUE(waitUntil([&] { return (ring.emplace(control, accent)).surround(); }, 5000))
            << "no ring around " << focused->describe() << ": " << ring->describe();

        const std::optional<FocusedControl> next = tabFrom(app.pid(), focused);
        ASSERT_TRUE(next) << "the focus stayed on " << focused->describe();
        EXPECT_TRUE(waitUntil([&] { return (ring.emplace(control, accent)).absent(); }, 5000))
            << "the ring stayed around " << focused->describe() << " with the focus on " << next->describe() << ": "
            << ring->describe();
    }
}

// A screen reader meets one focused element at a time: the snippet that has the keyboard in the library's list, then
// only the control Tab went to, not also the snippet the list keeps as its current one; and in Help, each topic the
// arrow keys move to is announced as the focus and is then the one focused element; in the search panel the field
// that keeps the keyboard is, not also the result the arrow keys chose.
TEST_F(DesktopE2E, OneElementIsFocusedAsTheKeyboardLeavesAListAndWalksHelpsTopics)
{
    RunningApp app;
    app.start();
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    focusWindow(window);

    // The library is the first section: Home in the section list, then Tab into the page.
    QStringList passed;
    std::optional<FocusedControl> focused = focusedControl(app.pid());
    const auto onSectionList = [&] {
        return focused && focused->name == settingsTitle && focused->role != ATSPI_ROLE_PUSH_BUTTON;
    };
    for (int i = 0; i < 40 && !onSectionList(); ++i) {
        focused = tabFrom(app.pid(), focused);
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
        passed << QString::fromStdString(focused->describe());
    }
    ASSERT_TRUE(onSectionList()) << "Tab never reached the section list; it passed " << passed.join(", ").toStdString();
    std::vector<FocusedControl> all = focusedElements(app.pid());
    EXPECT_EQ(all.size(), 1u) << "on the section list, focused: " << describe(all);
    xdotool({"key", "Home"});
    settle(500);
    passed.clear();
    for (int i = 0; i < 40 && !(focused && focused->role == ATSPI_ROLE_LIST_ITEM); ++i) {
        focused = tabFrom(app.pid(), focused);
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
        passed << QString::fromStdString(focused->describe());
    }
    ASSERT_TRUE(focused && focused->role == ATSPI_ROLE_LIST_ITEM)
        << "Tab never reached a snippet; it passed " << passed.join(", ").toStdString();
    const FocusedControl snippet = *focused;
    EXPECT_TRUE(waitUntil([&] { return (all = focusedElements(app.pid())) == std::vector {snippet}; }, 3000))
        << "with the keyboard on " << snippet.describe() << ", focused: " << describe(all);

    xdotool({"key", "Tab"});
    const auto leftTheList = [&] {
        all = focusedElements(app.pid());
        return std::any_of(all.begin(), all.end(),
                           [](const FocusedControl& c) { return c.role != ATSPI_ROLE_LIST_ITEM; });
    };
    ASSERT_TRUE(waitUntil(leftTheList, 5000)) << "Tab left the focus on " << describe(all);
    settle(300);
    all = focusedElements(app.pid());
    EXPECT_EQ(all.size(), 1u) << "after Tab from " << snippet.describe() << ", focused: " << describe(all);

    // Help, from the settings window's F1, with the keyboard on its topics.
    xdotool({"key", "F1"});
    QString help;
    ASSERT_TRUE(
        waitUntil([&] { return !(help = windowNamed(app.pid(), QStringLiteral("Zivadari Help"))).isEmpty(); }, 10000))
        << "F1 opened no Help window";
    focusWindow(help);
    focused = focusedControl(app.pid());
    passed.clear();
    for (int i = 0; i < 10 && !(focused && focused->role == ATSPI_ROLE_LIST_ITEM); ++i) {
        focused = tabFrom(app.pid(), focused);
        ASSERT_TRUE(focused) << "Tab moved the focus nowhere in Help after " << passed.join(", ").toStdString();
        passed << QString::fromStdString(focused->describe());
    }
    ASSERT_TRUE(focused && focused->role == ATSPI_ROLE_LIST_ITEM)
        << "Tab never reached Help's topics; it passed " << passed.join(", ").toStdString();

    FocusAnnouncements announced;
    QStringList walked {focused->name};
    for (int i = 0; i < 12; ++i) {
        xdotool({"key", "Down"});
        const auto movedOn = [&] {
            all = focusedElements(app.pid());
            return all.size() == 1 && all.front().role == ATSPI_ROLE_LIST_ITEM && all.front().name != walked.last();
        };
        if (!waitUntil(movedOn, 2000)) {
            // At the last topic Down goes nowhere: then the one focused element is still that topic.
            EXPECT_EQ(describe(all), describe({*focused})) << "after Down from " << walked.last().toStdString();
            break;
        }
        focused = all.front();
        walked << focused->name;
        EXPECT_TRUE(waitUntil([&] { return announced.names().contains(focused->name); }, 3000))
            << focused->name.toStdString()
            << " was not announced as the focus; announced: " << announced.names().join(", ").toStdString();
    }
    EXPECT_GE(walked.size(), 4) << "the arrow keys walked only " << walked.join(", ").toStdString();

    // Tab goes on from the topics into the page: only where it went is focused.
    xdotool({"key", "Tab"});
    ASSERT_TRUE(waitUntil(leftTheList, 5000)) << "Tab left the focus on " << describe(all);
    settle(300);
    all = focusedElements(app.pid());
    EXPECT_EQ(all.size(), 1u) << "after Tab from Help's topics, focused: " << describe(all);

    // The search panel keeps the keyboard in its field while the arrow keys choose a result: the field alone is
    // focused, not also the chosen result.
    XConnection x;
    ASSERT_TRUE(x.display);
    ASSERT_EQ(app.launchAgain(10000, {"--search"}), 0);
    ASSERT_TRUE(panelHasTheKeyboard(x, searchTitle)) << "no search panel with the keyboard";
    xdotool({"key", "Down"});
    const auto onlyTheField = [&] {
        all = focusedElements(app.pid());
        return all.size() == 1 && all.front().name == searchTitle;
    };
    EXPECT_TRUE(waitUntil(onlyTheField, 3000)) << "in the search panel, focused: " << describe(all);
    xdotool({"key", "Escape"});
}

// The stored search shortcut as the settings file keeps it: {"keyCode": n, "modifiers": n}, or nothing.
QJsonObject storedSearchShortcut(const RunningApp& app)
{
    QFile file(app.settingsPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object().value("searchShortcut").toObject();
    return QJsonDocument::fromJson(QByteArray::fromBase64(data.value("$data").toString().toLatin1())).object();
}

// The settings window is worked with the keyboard, as a user without a screen reader does.
TEST_F(DesktopE2E, PrefixChangedOnTheExpansionPageIsTheOneThatExpands)
{
    RunningApp app;
    app.start();
    ASSERT_NO_FATAL_FAILURE(openExpansionPage(app));
    // Tab goes from the section list into the page, to the prefix picker (a screen reader names a combo box by its
    // value, ";"); "!" chooses the "!" prefix there.
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral(";"), ATSPI_ROLE_COMBO_BOX, passed))
        << "Tab never reached the prefix picker; it passed " << passed.join(", ").toStdString();
    const QStringList before = visibleWindows(app.pid());
    xdotool({"key", "exclam"});

    // The starters start with ";": the question whether to change them too. Its default button is "Change".
    const QString question = newWindow(app.pid(), before);
    ASSERT_FALSE(question.isEmpty()) << "no question after choosing \"!\"";
    focusWindow(question);
    xdotool({"key", "Return"});
    const auto prefix = [&] { return settingText(app.settingsPath(), "abbreviationPrefix"); };
    EXPECT_TRUE(waitUntil([&] { return prefix() == "!"; }, 10000)) << prefix().toStdString();
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().contains("!thx"); }, 10000))
        << app.abbreviations().join(' ').toStdString();

    focusEditor();
    editor->clear();
    typeText("!thx");
    EXPECT_TRUE(editor->becomes(thanks)) << editor->text().toStdString();
    settle(500);
    editor->clear();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx") << "the old prefix still expands";
}

// mousepad listed as a Flatpak lists it: the flatpak program starts it, and the entry names the Flatpak id, which
// is the application id mousepad's windows announce. Chosen in the picker, that id is what excludes it.
TEST_F(DesktopE2E, AppChosenInThePickerIsExcludedByTheIdItsWindowsAnnounce)
{
    RunningApp app;
    ASSERT_TRUE(writeFile(app.home() + "/.local/share/applications/org.xfce.mousepad.desktop",
                          "[Desktop Entry]\nType=Application\nName=Flat Pad\n"
                          "Exec=/usr/bin/flatpak run --branch=stable --command=mousepad org.xfce.mousepad\n"
                          "X-Flatpak=org.xfce.mousepad\n"));
    app.start();
    ASSERT_NO_FATAL_FAILURE(openExpansionPage(app));
    // Tab goes from the section list into the page, down to "Add App…".
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral("Add App…"), ATSPI_ROLE_PUSH_BUTTON, passed))
        << "Tab never reached \"Add App…\"; it passed " << passed.join(", ").toStdString();
    const QStringList before = visibleWindows(app.pid());
    xdotool({"key", "space"});
    const QString picker = newWindow(app.pid(), before);
    ASSERT_FALSE(picker.isEmpty()) << "no picker after \"Add App…\"";
    focusWindow(picker);
    // The filter has the keyboard; Tab goes to the list, Home chooses its first row, Return adds it.
    typeText("Flat Pad");
    xdotool({"key", "--delay", "80", "Tab", "Home", "Return"});
    const auto excluded = [&] {
        QFile settings(app.settingsPath());
        if (!settings.open(QIODevice::ReadOnly))
            return QJsonArray {};
        return QJsonDocument::fromJson(settings.readAll()).object().value("excludedApps").toArray();
    };
    ASSERT_TRUE(waitUntil([&] { return !excluded().isEmpty(); }, 10000)) << "nothing excluded";
    EXPECT_EQ(excluded(), (QJsonArray {"org.xfce.mousepad"}));

    focusEditor();
    editor->clear();
    typeText(";thx");
    ASSERT_TRUE(editor->becomes(";thx"));
    settle(1000);
    EXPECT_EQ(editor->text(), ";thx") << "the application chosen in the picker still expands";
}

// A user without a mouse whose window manager holds the search shortcut: from the welcome guide's Customize to the
// recorder on the General page, all with Tab, Return and the keys to record. Alt+Space, which xfwm4 holds for its
// window menu, is recorded all the same (the recorder holds the keyboard) and said to be taken; then Ctrl+Alt+K is
// recorded, and it opens the search panel while the old shortcut no longer does.
TEST_F(DesktopE2E, WelcomeGuideToANewSearchShortcutByKeyboardAlone)
{
    if (!underWindowManager())
        GTEST_SKIP() << "a bare server holds no shortcut";
    RunningApp app;
    app.seenWelcome = false;
    app.start();
    QString guide;
    ASSERT_TRUE(waitUntil([&] { return !(guide = windowNamed(app.pid(), "Welcome to Zivadari")).isEmpty(); }, 10000));
    focusWindow(guide);
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral("Customize"), ATSPI_ROLE_PUSH_BUTTON, passed))
        << "Tab never reached Customize; it passed " << passed.join(", ").toStdString();
    xdotool({"key", "Return"});
    QString settings;
    ASSERT_TRUE(waitUntil([&] { return !(settings = windowNamed(app.pid(), settingsTitle)).isEmpty(); }, 10000))
        << "Customize opened no settings";
    EXPECT_FALSE(windowNamed(app.pid(), "Welcome to Zivadari").isEmpty()) << "Return pressed the bottom button";
    focusWindow(settings);

    const QString old = QStringLiteral("Ctrl+Shift+Space");
    passed.clear();
    std::optional<FocusedControl> recorder = tabTo(app.pid(), old, ATSPI_ROLE_PUSH_BUTTON, passed);
    ASSERT_TRUE(recorder) << "Tab never reached the search shortcut's recorder; it passed "
                          << passed.join(", ").toStdString();
    std::optional<RingSides> ring;
    EXPECT_TRUE(waitUntil([&] { return (ring.emplace(recorder->extents, accentColour(false))).surround(); }, 5000))
        << "no ring around " << recorder->describe() << ": " << ring->describe();

    const auto recorderNamed = [&](const QString& name) {
        return waitUntil(
            [&] {
                const std::optional<FocusedControl> now = focusedControl(app.pid());
                return now && now->is(name, ATSPI_ROLE_PUSH_BUTTON);
            },
            5000);
    };
    const QString takenText = QStringLiteral("Alt+Space is taken by another program, often the window manager. "
                                             "Record another shortcut.");
    xdotool({"key", "Return"});
    ASSERT_TRUE(recorderNamed(QStringLiteral("Type shortcut…"))) << "Return started no recording";
    xdotool({"key", "alt+space"});
    EXPECT_TRUE(recorderNamed(QStringLiteral("Alt+Space"))) << "the window manager took Alt+Space";
    AtspiAccessible* taken = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (taken = accessibleNamed(app.pid(), takenText, ATSPI_ROLE_LABEL)); }, 5000))
        << "the taken shortcut is not said in words";
    if (taken)
        g_object_unref(taken);

    xdotool({"key", "space"}); // Space starts a recording as Return does
    ASSERT_TRUE(recorderNamed(QStringLiteral("Type shortcut…"))) << "Space started no recording";
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(recorderNamed(QStringLiteral("Ctrl+Alt+K")));
    EXPECT_TRUE(waitUntil(
        [&] {
            return storedSearchShortcut(app) == QJsonObject {{"keyCode", 40}, {"modifiers", 0x180000}};
        },
        5000))
        << QJsonDocument(storedSearchShortcut(app)).toJson().toStdString();

    XConnection x;
    focusEditor();
    xdotool({"key", "ctrl+shift+space"});
    settle(800);
    EXPECT_FALSE(mappedWindow(searchTitle)) << "the old shortcut still opens the panel";
    EXPECT_TRUE(openPanel(x, "ctrl+alt+k", searchTitle)) << "the new shortcut opens no panel";
    xdotool({"key", "Escape"});
    EXPECT_TRUE(panelGone(x, searchTitle));
}

// The names of all the nodes of process `pid` that say they have the keyboard: in an open menu both the bar's title
// and the menu's row do.
QStringList focusedNames(qint64 pid)
{
    QStringList names;
    AtspiAccessible* app = accessibleApplication(pid);
    if (!app)
        return names;
    atspi_accessible_set_cache_mask(app, ATSPI_CACHE_NONE);
    int budget = 5000;
    std::function<void(AtspiAccessible*, int)> walk = [&](AtspiAccessible* node, int depth) {
        if (--budget < 0 || depth > 40)
            return;
        AtspiStateSet* states = atspi_accessible_get_state_set(node);
        const bool showing = depth == 0 || (states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING));
        if (states && atspi_state_set_contains(states, ATSPI_STATE_FOCUSED) && depth > 0) {
            gchar* name = atspi_accessible_get_name(node, nullptr);
            names << QString::fromUtf8(name ? name : "");
            g_free(name);
        }
        if (states)
            g_object_unref(states);
        if (!showing)
            return;
        const int children = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i < children; ++i) {
            if (AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr)) {
                walk(child, depth + 1);
                g_object_unref(child);
            }
        }
    };
    walk(app, 0);
    g_object_unref(app);
    return names;
}

// File › Import without a mouse: F10 opens the File menu, the arrow keys reach Import, the chooser takes a typed
// path and Return, and Return closes the result, which names the abbreviation left out.
TEST_F(DesktopE2E, ImportFromTheFileMenuByKeyboardAlone)
{
    RunningApp app;
    app.start();
    const QString file = app.home() + "/to-import.csv";
    ASSERT_TRUE(writeFile(file, "abbreviation,name,text\n;kbd,Keyboard,Typed without a mouse\n;thx,Again,taken\n"));
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    focusWindow(window);
    settle(300);

    const QString importRow = QStringLiteral("Import Zivadari…");
    for (const char* opener : {"F10", "alt+f"}) {
        SCOPED_TRACE(opener);
        xdotool({"key", opener});
        // The arrow keys walk the open File menu down to Import; its rows say which has the keyboard.
        QStringList passed;
        for (int i = 0; i < 12 && !passed.contains(importRow); ++i) {
            xdotool({"key", "Down"});
            settle(150);
            passed << focusedNames(app.pid());
        }
        ASSERT_TRUE(passed.contains(importRow)) << "no Import row; " << passed.join(", ").toStdString();
        if (QLatin1String(opener) == QLatin1String("F10")) {
            xdotool({"key", "Escape"});
            xdotool({"key", "Escape"});
            settle(300);
        }
    }
    xdotool({"key", "Return"});
    QString chooser;
    ASSERT_TRUE(waitUntil([&] { return !(chooser = windowNamed(app.pid(), "Import Zivadari")).isEmpty(); }, 10000))
        << "no file chooser";
    settle(500);
    typeText(file);
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return app.abbreviations().contains(";kbd"); }, 10000)) << "nothing imported";
    AtspiAccessible* result = nullptr;
    const QString resultText =
        QStringLiteral("1 was left out because its abbreviation is already used. Left out: ;thx");
    EXPECT_TRUE(waitUntil([&] { return (result = accessibleNamed(app.pid(), resultText, ATSPI_ROLE_LABEL)); }, 5000))
        << accessibleApplications(app.pid()).toStdString();
    if (result)
        g_object_unref(result);
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil(
        [&] {
            AtspiAccessible* still = accessibleNamed(app.pid(), resultText, ATSPI_ROLE_LABEL);
            if (still)
                g_object_unref(still);
            return !still;
        },
        5000))
        << "Return left the result open";
}

// Every settings page by keyboard alone: the section list takes Down to the next page, Tab walks that page's controls
// and comes back to the list, and each button or switch that has the keyboard shows the accent ring all around it,
// on the screen, in both appearances.
TEST_F(DesktopE2E, TabThroughEachSettingsPageShowsTheRingOnEveryButtonAndSwitch)
{
    const QStringList pages {"General", "Expansion", "Animation", "Clipboard History", "About"};
    const auto isSectionList = [](const FocusedControl& c) {
        // The section list, whatever role the toolkit gives it.
        return c.name == QLatin1String("Zivadari") && c.role != ATSPI_ROLE_PUSH_BUTTON;
    };
    const auto ringed = [](AtspiRole role) {
        return role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_TOGGLE_BUTTON;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        RunningApp app;
        app.writeSettings({{"appearance", dark ? "dark" : "light"}});
        app.start();
        const QString window = openSettingsFromTheTray(app);
        ASSERT_FALSE(window.isEmpty()) << "no settings window";
        focusWindow(window);
        std::optional<FocusedControl> focused = focusedControl(app.pid());
        QStringList passed;
        for (int i = 0; i < 60 && !(focused && isSectionList(*focused)); ++i) {
            focused = tabFrom(app.pid(), focused);
            ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
            passed << QString::fromStdString(focused->describe());
        }
        ASSERT_TRUE(focused && isSectionList(*focused))
            << "Tab never reached the section list; it passed " << passed.join(", ").toStdString();
        const QColor accent = accentColour(dark);
        int checked = 0;
        for (const QString& page : pages) {
            SCOPED_TRACE(page.toStdString());
            // The General page is open; each next one is one Down away.
            if (page != pages.first())
                xdotool({"key", "Down"});
            // The page is drawn anew; Tab goes on from the list into it.
            settle(500);
            passed.clear();
            QStringList unringed;
            int stops = 0;
            for (; stops < 60; ++stops) {
                focused = tabFrom(app.pid(), focused);
                ASSERT_TRUE(focused) << "Tab moved the focus nowhere after " << passed.join(", ").toStdString();
                if (isSectionList(*focused))
                    break;
                passed << QString::fromStdString(focused->describe());
                if (!ringed(focused->role) || focused->extents.isEmpty())
                    continue;
                std::optional<RingSides> ring;
                if (waitUntil([&] { return (ring.emplace(focused->extents, accent)).surround(); }, 3000))
                    ++checked;
                else
                    unringed << QString::fromStdString(focused->describe() + ": " + ring->describe());
            }
            EXPECT_LT(stops, 60) << "Tab never came back to the section list: " << passed.join(", ").toStdString();
            EXPECT_GT(passed.size(), 0) << "Tab found no control on the page";
            EXPECT_TRUE(unringed.isEmpty()) << "no ring around " << unringed.join("; ").toStdString() << "\nTab passed "
                                            << passed.join(", ").toStdString();
        }
        EXPECT_GE(checked, 8) << "too few buttons and switches were seen";
    }
}

// The mean lightness (0 to 255) of what the screen shows of `window`.
int meanLightness(const XConnection& x, const QString& window)
{
    const ScreenGrab screen(x.geometry(Window(window.toULong())));
    if (screen.isNull())
        return -1;
    const QImage& picture = screen.image();
    qint64 sum = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x2 = 0; x2 < picture.width(); ++x2)
            sum += QColor(picture.pixel(x2, y)).lightness();
    return int(sum / std::max<qint64>(1, qint64(picture.width()) * picture.height()));
}

// In a session without a settings portal, as a default Xfce one is, the Automatic appearance takes the theme that the
// XSETTINGS manager announces: the settings window opens dark under Adwaita-dark and turns light as the theme does.
TEST_F(DesktopE2E, AutomaticAppearanceFollowsTheDesktopThemeFromXSettings)
{
    e2e::StandInSettingsManager manager(test::xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita-dark")}}));
    RunningApp app;
    app.start();
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    XConnection x;
    int lightness = -1;
    EXPECT_TRUE(waitUntil([&] { return (lightness = meanLightness(x, window)) >= 0 && lightness < 90; }, 5000))
        << "not dark under Adwaita-dark: mean lightness " << lightness;
    manager.publish(test::xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita")}}, false, 2));
    EXPECT_TRUE(waitUntil([&] { return (lightness = meanLightness(x, window)) > 170; }, 5000))
        << "not light under Adwaita: mean lightness " << lightness;
}

// Chooses the application listed as `name` in the picker behind "Add App…" on the Expansion page, with the keyboard.
// A click low in the sidebar gives the section list the keyboard; Down goes from General, where the window opens,
// to Expansion, and Tab goes from the list into the page, down to "Add App…". Once the page shows, the click and
// the Tabs do.
void excludeThroughThePicker(const RunningApp& app, const QString& window, const QString& name, bool pageShown)
{
    focusWindow(window);
    const QSize size = windowSize(window);
    xdotool({"mousemove", "--window", window, "20", QString::number(size.height() - 180), "click", "1"});
    if (!pageShown)
        xdotool({"key", "--delay", "80", "Down"});
    QStringList passed;
    ASSERT_TRUE(tabTo(app.pid(), QStringLiteral("Add App…"), ATSPI_ROLE_PUSH_BUTTON, passed))
        << "Tab never reached \"Add App…\"; it passed " << passed.join(", ").toStdString();
    const QStringList before = visibleWindows(app.pid());
    xdotool({"key", "space"});
    const QString picker = newWindow(app.pid(), before);
    ASSERT_FALSE(picker.isEmpty()) << "no picker after \"Add App…\"";
    focusWindow(picker);
    // The filter has the keyboard; Tab goes to the list, Home goes to its first row and Space chooses it (Home alone
    // chooses nothing when that row is the current one already), Return adds it.
    typeText(name);
    xdotool({"key", "--delay", "80", "Tab", "Home", "space", "Return"});
}

// Four ordinary applications, chosen in the picker by the names the desktop's menus give them: none of them
// expands afterwards, whatever the spelling of its windows' class (FeatherPad's is "FeatherPad", Chromium's
// "Chromium" where its entry names "chromium", GNOME Text Editor's windows carry its GTK application id).
TEST_F(DesktopE2E, OrdinaryApplicationsChosenInThePickerAreExcluded)
{
    RunningApp app;
    app.start();
    const QString window = openSettingsFromTheTray(app);
    ASSERT_FALSE(window.isEmpty()) << "no settings window";
    const QStringList names {"FeatherPad", "Chromium Web Browser", "Text Editor", "Mousepad"};
    const auto excluded = [&] {
        QFile settings(app.settingsPath());
        if (!settings.open(QIODevice::ReadOnly))
            return QJsonArray {};
        return QJsonDocument::fromJson(settings.readAll()).object().value("excludedApps").toArray();
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const qsizetype count = excluded().size();
        ASSERT_NO_FATAL_FAILURE(excludeThroughThePicker(app, window, name, count > 0));
        ASSERT_TRUE(waitUntil([&] { return excluded().size() == count + 1; }, 10000))
            << QJsonDocument(excluded()).toJson().toStdString();
    }

    QTemporaryDir browserHome;
    QFile page(browserHome.filePath("textarea.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!doctype html><title>excluded</title><textarea autofocus rows=10 cols=60></textarea>");
    page.close();
    const TypingTarget targets[] = {
        {"mousepad", {}, {}},
        {"FeatherPad", "featherpad", {"--standalone"}},
        {"GNOME Text Editor", "gnome-text-editor", {"--standalone"}},
        {"Chromium",
         "chromium",
         {"--no-sandbox", "--no-first-run", "--disable-gpu", "--force-renderer-accessibility",
          "--user-data-dir=" + browserHome.filePath("chromium"),
          "--app=" + QUrl::fromLocalFile(page.fileName()).toString()}},
    };
    for (const TypingTarget& target : targets) {
        SCOPED_TRACE(target.name);
        TypingWindow typing(target);
        // Under xfwm4 Chromium's page reached the accessibility bus within 30 s in only about half the runs here (on
        // the typing table's bare server it always does); without it nothing can be read back, and the others keep
        // the rule checked.
        if (!typing.isReady() && target.program == QLatin1String("chromium")) {
            std::printf("e2e: Chromium's page never reached the accessibility bus: not typed into\n");
            continue;
        }
        ASSERT_TRUE(typing.isReady()) << typing.problem();
        typing.startRun();
        typeText(";thx");
        ASSERT_TRUE(waitUntil([&] { return typing.runText() == ";thx"; })) << typing.runText().toStdString();
        settle(1000);
        EXPECT_EQ(typing.runText().toStdString(), ";thx") << "an excluded application expands";
    }
}

} // namespace
