// The shell on the whole application: start-up order, the test-host stop, the welcome decision, reopening, the
// tray icon's look and its menu's actions.
#include "ShellRig.h"

#include "app/AppWindows.h"
#include "app/PermissionWindow.h"
#include "app/StatusMenu.h"
#include "app/WindowForeground.h"
#include "clipboard/ClipboardHistory.h"
#include "expansion/Expander.h"
#include "expansion/ExpansionGate.h"
#include "library/SnippetStore.h"
#include "settings/ExpansionSettings.h"
#include "settings/SettingsSection.h"
#include "support/FakeApplicationCatalog.h"
#include "support/FakeInputMethodEngine.h"

using namespace zv;
using namespace zv::test;

namespace {

using ShellTest = ShellRig;

TEST_F(ShellTest, StartUpRunsItsStepsInOrder)
{
    QStringList journal;
    tray.journal = &journal;
    const auto welcomeOpen = [this] { return app->welcome().window() != nullptr; };
    desktop.journal = &journal;
    appPorts.startUpdates = [&] {
        journal << QStringLiteral("updates");
        EXPECT_TRUE(app->store().isLoading() || !app->store().library().snippets.empty())
            << "the library's load starts before the update loop";
    };
    appPorts.startInstallCount = [&] { journal << QStringLiteral("installation count"); };
    appPorts.setUpHotKeys = [&] {
        journal << QStringLiteral("hot keys");
        EXPECT_EQ(tap.startCount, 0) << "the expander starts after the hot keys";
    };
    make();
    // Ports are called where they stand; none opens the welcome guide before the last step.
    for (auto* port : {&appPorts.startUpdates, &appPorts.startInstallCount, &appPorts.setUpHotKeys})
        EXPECT_TRUE(*port);
    journal.clear();
    launch();
    EXPECT_EQ(journal,
              (QStringList {"appearance", "updates", "installation count", "tray icon", "icon dimmed", "hot keys",
                            "icon normal"}));
    EXPECT_EQ(tap.startCount, 1);
    EXPECT_TRUE(welcomeOpen()) << "a first start ends with the welcome guide";
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    journal.clear();
    scheduler.advance(60);
    EXPECT_TRUE(journal.isEmpty()) << "nothing wakes an idle program";
}

TEST_F(ShellTest, ATestHostStopsAfterTheAppearance)
{

    insideTest = true;
    bool started = false;
    appPorts.startUpdates = appPorts.startInstallCount = appPorts.setUpHotKeys = [&] { started = true; };
    launch();
    scheduler.advance(10);
    EXPECT_GT(desktop.darkQueries, 0) << "the appearance is applied";
    EXPECT_FALSE(started);
    EXPECT_EQ(tray.installs, 0);
    EXPECT_EQ(tap.startCount, 0);
    EXPECT_TRUE(app->store().library().snippets.empty());
    EXPECT_EQ(app->welcome().window(), nullptr);
}

TEST_F(ShellTest, WelcomeGuideIsDueOnFirstStartsAndWithoutThePermission)
{
    struct Case
    {
        const char* name;
        std::optional<bool> seen;
        bool trusted;
        bool expansionEnabled;
        bool shown;
    };
    const Case cases[] = {
        {"never seen, permitted", std::nullopt, true, true, true},
        {"seen false, expansion off", false, true, false, true},
        {"seen, permitted", true, true, true, false},
        {"seen, no permission, expansion off", true, false, false, false},
        {"seen, no permission, expansion on", true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.reset();
        defaults.remove(PermissionWindow::hasSeenWelcomeKey);
        if (c.seen)
            defaults.set(PermissionWindow::hasSeenWelcomeKey, *c.seen);
        defaults.set(QStringLiteral("expansionEnabled"), c.expansionEnabled);
        accessibility.trusted = c.trusted;
        launch();
        EXPECT_EQ(app->welcome().window() != nullptr, c.shown);
    }
}

TEST_F(ShellTest, ReopenShowsTheLibraryOnlyWhenNoWindowShows)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    make();
    int libraries = 0;
    app->ports().showLibrary = [&] { ++libraries; };
    launch();
    app->reopen();
    EXPECT_EQ(libraries, 1);

    app->windows().showAbout();
    app->reopen();
    EXPECT_EQ(libraries, 1) << "the About window is showing";

    app->windows().window(AppWindows::aboutKey)->close();
    app->reopen();
    EXPECT_EQ(libraries, 2);
    EXPECT_EQ(quits, 0) << "closing the last window does not quit";
}

TEST_F(ShellTest, IconIsNormalOnlyWhileTheTapRunsUnpaused)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    launch();
    EXPECT_FALSE(tray.dimmed);

    trayRow(QStringLiteral("For 1 Hour"))->trigger();
    EXPECT_TRUE(tray.dimmed) << "a pause dims at once";
    ASSERT_TRUE(app->gate().pausedUntil());
    EXPECT_EQ(*app->gate().pausedUntil(), scheduler.now().plus(3600));
    EXPECT_NE(trayRow(StatusMenu::pausedLine(scheduler.now().plus(3600))), nullptr);
    EXPECT_FALSE(trayRow(StatusMenu::pausedLine(scheduler.now().plus(3600)))->isEnabled());

    trayRow(QStringLiteral("Resume Expansion"))->trigger();
    EXPECT_FALSE(tray.dimmed) << "resuming brings the normal icon back at once";
    EXPECT_NE(trayRow(QStringLiteral("Pause Expansion")), nullptr);

    trayRow(QStringLiteral("Until Turned Back On"))->trigger();
    EXPECT_NE(trayRow(QStringLiteral("Expansion Paused")), nullptr);
    trayRow(QStringLiteral("Resume Expansion"))->trigger();

    app->preferences().setExpansionEnabled(false);
    EXPECT_TRUE(tray.dimmed) << "expansion off, at once";
    EXPECT_FALSE(trayRow(QStringLiteral("Pause Expansion"))->isEnabled());

    app->preferences().setExpansionEnabled(true);
    accessibility.setTrusted(false);
    EXPECT_TRUE(tray.dimmed) << "no permission, at once";
    EXPECT_NE(trayRow(QStringLiteral("Allow Accessibility to Expand…")), nullptr);
}

TEST_F(ShellTest, TrayMenuOpensWindowsOnceAndQuits)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    launch();
    trayRow(QStringLiteral("About Zivadari"))->trigger();
    trayRow(QStringLiteral("About Zivadari"))->trigger();
    EXPECT_EQ(app->foreground().openWindowCount(), 1);
    EXPECT_TRUE(app->windows().window(AppWindows::aboutKey)->isVisible());

    accessibility.trusted = false;
    trayRow(QStringLiteral("Allow Accessibility to Expand…"))->trigger();
    EXPECT_NE(app->welcome().window(), nullptr);
    EXPECT_EQ(app->foreground().openWindowCount(), 2);

    trayRow(QStringLiteral("Quit Lumeno Zivadari"))->trigger();
    EXPECT_EQ(quits, 1);
}

TEST_F(ShellTest, TrayMenuShowsTheHotKeysInTheDesktopsSpellingWithoutTakingThem)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    defaults.set(QStringLiteral("clipboardHistoryEnabled"), true);
    launch();
    for (const auto& [title, text] :
         {std::pair {"Search Zivadari…", "Search Zivadari…\tCtrl+Shift+Space"},
          std::pair {"Clipboard History…", "Clipboard History…\tCtrl+Alt+Space"}, std::pair {"Settings…", "Settings…"},
          std::pair {"Quit Lumeno Zivadari", "Quit Lumeno Zivadari"}}) {
        SCOPED_TRACE(title);
        QAction* action = trayRow(QString::fromUtf8(title));
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(text));
        EXPECT_TRUE(action->shortcut().isEmpty());
    }
}

TEST_F(ShellTest, TrayMenuReachesThePortsOfOtherWindows)
{
    make();
    QStringList calls;
    ShellPorts& ports = app->ports();
    ports.showSearchPanel = [&] { calls << QStringLiteral("search"); };
    ports.showLibrary = [&] { calls << QStringLiteral("library"); };
    ports.showSettings = [&](std::optional<SettingsSection> section) {
        calls << QStringLiteral("settings:") + (section ? settingsSections::id(*section) : QStringLiteral("last"));
    };
    ports.checkForUpdates = [&] { calls << QStringLiteral("check"); };
    ports.openIdeasPage = [&] { calls << QStringLiteral("ideas"); };
    std::optional<QString> version = QStringLiteral("2.4");
    ports.availableUpdateVersion = [&] { return version; };
    ports.showUpdateAlert = [&] { calls << QStringLiteral("update"); };
    launch();

    QAction* update = trayRow(QStringLiteral("Update Available: Zivadari 2.4…"));
    ASSERT_NE(update, nullptr);
    version.reset();
    update->trigger(); // the announcement went while the menu was open
    for (const char* title :
         {"Search Zivadari…", "Open Zivadari…", "Settings…", "Check for Updates…", "Suggest a Feature…"})
        trayRow(QString::fromUtf8(title))->trigger();
    EXPECT_EQ(calls, (QStringList {"search", "library", "settings:last", "check", "ideas"}));
}

TEST_F(ShellTest, ClipboardRowsPauseAndTheIconFollows)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    defaults.set(QStringLiteral("clipboardHistoryEnabled"), true);
    launch();
    QStringList journal;
    tray.journal = &journal;
    trayRow(QStringLiteral("Pause Clipboard History"))->trigger();
    EXPECT_TRUE(app->clipboardHistory().isPaused());
    EXPECT_EQ(journal, QStringList {"icon normal"}) << "the history's pause refreshes the icon";
    trayRow(QStringLiteral("Resume Clipboard History"))->trigger();
    EXPECT_FALSE(app->clipboardHistory().isPaused());
    EXPECT_FALSE(trayRow(QStringLiteral("Clear History"))->isEnabled());
}

} // namespace

// Only the key tap of an X11 session waits for something the user grants. A Wayland session types through the input
// method, so neither the tray menu nor Settings › Expansion asks for the permission there, whatever XWayland says.
TEST_F(ShellTest, OnlyAnX11SessionAsksForThePermissionToWatchKeys)
{
    FakeApplicationCatalog catalog;
    const struct
    {
        const char* name;
        bool wayland;
        bool asks;
    } cases[] = {
        {"X11 whose server cannot be watched", false, true},
        {"Wayland, the input source not chosen yet", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInputMethodEngine engine;
        engine.chosen = false;
        accessibility.trusted = false;
        tray.installs = 0; // a new program's icon
        defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
        PlatformServices services = platformServices();
        services.applications = &catalog;
        services.waylandSession = c.wayland;
        if (c.wayland)
            services.inputMethod = &engine;
        make(services);
        launch();
        EXPECT_EQ(trayRow(QStringLiteral("Allow Accessibility to Expand…")) != nullptr, c.asks);

        app->ports().showSettings(SettingsSection::Expansion);
        ExpansionSettings* page = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (!page)
                page = window->findChild<ExpansionSettings*>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->findChild<QWidget*>(QStringLiteral("accessibilityRow")) != nullptr, c.asks);
        app.reset();
    }
}
