#include "app/Application.h"
#include "app/Panels.h"
#include "app/PermissionWindow.h"
#include "app/Services.h"
#include "app/WindowForeground.h"
#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardHistoryPanel.h"
#include "core/Settings.h"
#include "editor/LibraryModel.h"
#include "expansion/Expander.h"
#include "expansion/ExpansionGate.h"
#include "expansion/ExpansionLog.h"
#include "expansion/RemoteKeyboardToken.h"
#include "expansion/TextInserter.h"
#include "library/SnippetStore.h"
#include "panels/SearchHotKey.h"
#include "platform/KeyCodes.h"
#include "search/SearchPanel.h"
#include "services/Updates.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsWindowController.h"
#include "support/FakeApplicationCatalog.h"
#include "support/FakeDesktopNotifications.h"
#include "support/FakeHotKeys.h"
#include "support/FakeInputMethodEngine.h"
#include "support/FakeRemoteKeyboard.h"
#include "support/FakeWindowFocus.h"
#include "support/RichTextBuilders.h"
#include "uikit/UXRow.h"
#include "uikit/UXTheme.h"
#include "uikit/UXWindow.h"

#include "ShellRig.h"

#include "preferences/SettingsSyncFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

// One launch of the whole application on doubles, with its data folder in a fresh temporary home.
class ApplicationTest : public ShellRig
{
protected:
    ApplicationTest()
    {
        workspace.front = RunningApplication {1000, QStringLiteral("Mousepad"), {}};
        pasteboard.copyTextFromElsewhere(QStringLiteral("what the user copied"));
    }

    void type(const QString& text)
    {
        for (QChar c : text)
            tap.keyDown(0, QString(c));
    }

    QString snippetsFile() const { return home.file(QStringLiteral("Lumeno Zivadari/zivadari.json")); }
};

QList<FakeKeyPoster::Posted> deletes(int count)
{
    QList<FakeKeyPoster::Posted> out;
    for (int i = 0; i < count; ++i)
        out << FakeKeyPoster::key(keys::Delete);
    return out;
}

} // namespace

TEST_F(ApplicationTest, FirstLaunchWritesTheStartersAndExpandsOne)
{
    launch();
    ASSERT_TRUE(QFile::exists(snippetsFile()));
    EXPECT_EQ(app->store().library().snippets.size(), 4u);
    EXPECT_TRUE(app->expander()->isRunning());

    type(QStringLiteral(";thx"));
    scheduler.advance(0.03);
    EXPECT_EQ(poster.posted, deletes(4) << FakeKeyPoster::paste());
    ASSERT_FALSE(pasteboard.writes.isEmpty());
    EXPECT_EQ(pasteboard.writes.last().first().value(pasteboard_type::PlainText),
              QByteArray("Thank you very much for your help!"));

    scheduler.advance(0.35);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("what the user copied"));
}

TEST_F(ApplicationTest, APermissionGrantedOrWithdrawnLaterStartsOrStopsTheTapAtOnce)
{
    accessibility.trusted = false;
    launch();
    EXPECT_FALSE(app->expander()->isRunning());
    accessibility.setTrusted(true);
    EXPECT_TRUE(app->expander()->isRunning());
    accessibility.setTrusted(false);
    EXPECT_FALSE(app->expander()->isRunning());
}

// "Follow the system" follows the desktop's dark setting while the program runs, not only at start.
TEST_F(ApplicationTest, TheLookFollowsTheDesktopWhileTheProgramRuns)
{
    launch();
    ASSERT_EQ(app->preferences().appearance(), Preferences::Appearance::System);
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        desktop.dark = dark;
        desktop.change();
        EXPECT_EQ(UXTheme::shared().isDark(), dark);
    }
}

TEST_F(ApplicationTest, ASnippetAddedElsewhereExpandsOnceTheFileChangedWithItsCursor)
{
    launch();
    QFile file(snippetsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray json = file.readAll();
    file.close();
    // Another computer adds a snippet at the front of the list.
    json.replace("\"zivadari\" : [", R"("zivadari" : [ {"id": "OUTSIDE-1", "abbreviation": ";hi",
        "text": "Hello {cursor}world", "created": "2026-01-01T00:00:00Z"},)");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
    file.close();

    QCoreApplication::processEvents(); // the file's watch reports the write
    ASSERT_NE(app->store().library().snippet(QStringLiteral("OUTSIDE-1")), nullptr);
    type(QStringLiteral(";hi"));
    scheduler.advance(0.03 + TextInserter::holdAfterTaken);
    QList<FakeKeyPoster::Posted> expected = deletes(3) << FakeKeyPoster::paste();
    for (int i = 0; i < 5; ++i)
        expected << FakeKeyPoster::key(keys::LeftArrow);
    EXPECT_EQ(poster.posted, expected);
}

TEST_F(ApplicationTest, NothingExpandsInAnExcludedApplication)
{
    defaults.set(QStringLiteral("excludedApps"), QStringList {QStringLiteral("Mousepad")});
    launch();
    type(QStringLiteral(";thx"));
    scheduler.advance(1);
    EXPECT_TRUE(poster.posted.isEmpty());
}

TEST_F(ApplicationTest, BecomingActiveReadsTheSyncFolder)
{
    TempDir folder;
    const QString file = SettingsSyncFile::path(folder.path(), settings::syncApplicationId);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    const auto writeSyncFile = [&](const char* modified, bool playSound) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral(R"({"format": 1, "app": "zivadari", "modified": "%1",
            "settings": {"expansion.play_sound": %2}})")
                      .arg(QLatin1String(modified), QLatin1String(playSound ? "true" : "false"))
                      .toUtf8());
    };
    writeSyncFile("2030-01-01T00:00:00Z", true);
    defaults.set(QStringLiteral("settingsSync.enabled"), true);
    defaults.set(QStringLiteral("settingsSync.folderPath"), folder.path());
    launch();
    ASSERT_TRUE(app->preferences().playSound());

    // Another computer writes while this one is in the background; coming to the front picks it up.
    writeSyncFile("2030-01-02T00:00:00Z", false);
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(app->preferences().playSound());
}

TEST_F(ApplicationTest, SyncedUpdateCheckSettingReachesTheUpdateChecksObservers)
{
    TempDir folder;
    const QString file = SettingsSyncFile::path(folder.path(), settings::syncApplicationId);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    defaults.set(QStringLiteral("settingsSync.enabled"), true);
    defaults.set(QStringLiteral("settingsSync.folderPath"), folder.path());
    launch();
    ASSERT_TRUE(app->services().updates().checkAutomatically());
    int notified = 0;
    QObject::connect(&app->services().updates(), &Updates::checkAutomaticallyChanged, [&] { ++notified; });

    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(R"({"format": 1, "app": "zivadari", "modified": "2030-01-02T00:00:00Z",
        "settings": {"updates.check_automatically": false}})");
    out.close();
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_FALSE(app->services().updates().checkAutomatically());
    EXPECT_GE(notified, 1);
}

TEST_F(ApplicationTest, ClipboardHistoryRecordsCopiesButNotTheApplicationsOwnPastes)
{
    launch();
    // A copy in another application, announced by the pasteboard as the desktop does.
    auto copyElsewhere = [this](const QString& text) { pasteboard.copyTextFromElsewhere(text); };
    auto recorded = [this] {
        QStringList texts;
        if (const ClipboardHistoryStore* store = app->clipboardHistory().existingStore()) {
            for (const ClipboardItem& item : store->items())
                texts.append(item.text);
        }
        return texts;
    };
    copyElsewhere(QStringLiteral("while off"));
    scheduler.advance(1);
    EXPECT_TRUE(recorded().isEmpty());

    app->preferences().setClipboardHistoryEnabled(true);
    scheduler.advance(1);
    EXPECT_TRUE(recorded().isEmpty()) << "turning it on does not record what is there";

    copyElsewhere(QStringLiteral("copied by the user"));
    scheduler.advance(0.5);
    EXPECT_EQ(recorded(), QStringList {"copied by the user"});

    type(QStringLiteral(";thx"));
    scheduler.advance(1);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("copied by the user")) << "restored after the expansion";
    EXPECT_EQ(recorded(), QStringList {"copied by the user"}) << "neither the paste nor the restore";

    copyElsewhere(QStringLiteral("second"));
    scheduler.advance(0.5);
    const ClipboardItem first = app->clipboardHistory().existingStore()->items().back();
    app->clipboardHistory().paste(first);
    scheduler.advance(1);
    EXPECT_EQ(recorded(), (QStringList {"second", "copied by the user"}));
    EXPECT_EQ(pasteboard.string(), QStringLiteral("second")) << "the history paste restored the pasteboard";
}

// The history reaches the shell through the application's own wiring: its setting and pause set the tray icon
// again, and a paste it cannot type for lack of the permission opens the welcome guide.
TEST_F(ApplicationTest, ClipboardHistoryReachesTheTrayIconAndTheWelcomeGuide)
{
    defaults.set(PermissionWindow::hasSeenWelcomeKey, true);
    launch();
    ASSERT_EQ(app->welcome().window(), nullptr);
    QStringList journal;
    tray.journal = &journal;
    app->preferences().setClipboardHistoryEnabled(true);
    EXPECT_TRUE(journal.contains(QStringLiteral("icon normal"))) << "the setting";
    journal.clear();
    app->clipboardHistory().setPaused(true);
    EXPECT_EQ(journal, QStringList {"icon normal"}) << "the pause";

    app->clipboardHistory().setPaused(false);
    pasteboard.copyTextFromElsewhere(QStringLiteral("kept"));
    scheduler.runDue();
    ASSERT_TRUE(app->clipboardHistory().existingStore());
    const ClipboardItem kept = app->clipboardHistory().existingStore()->items().front();
    accessibility.trusted = false;
    app->clipboardHistory().paste(kept);
    EXPECT_NE(app->welcome().window(), nullptr);
    EXPECT_EQ(pasteboard.string(), QStringLiteral("kept")) << "left for a manual paste";
}

// A history that cannot record says so on the desktop once, not at every copy.
TEST_F(ApplicationTest, ClipboardHistoryThatStopsRecordingIsToldOnTheDesktopOnce)
{
    FakeDesktopNotifications notifications;
    PlatformServices services = platformServices();
    services.notifications = &notifications;
    make(services);
    launch();
    keychain.failing = true;
    keychain.problem = Keychain::Problem::Locked;
    app->preferences().setClipboardHistoryEnabled(true);
    for (int copy = 0; copy < 4; ++copy) {
        pasteboard.copyTextFromElsewhere(QStringLiteral("copy %1").arg(copy));
        scheduler.advance(1);
    }
    ASSERT_EQ(notifications.shown.size(), 1);
    EXPECT_EQ(notifications.shown.first().notice.summary, "Clipboard history stopped recording");
    EXPECT_EQ(notifications.shown.first().notice.body, "Clipboard history is unavailable: the keyring is locked.");
    EXPECT_FALSE(app->clipboardHistory().existingStore());
}

TEST_F(ApplicationTest, HotKeysToggleThePanelsFromTheStoredShortcuts)
{
    FakeHotKeys hotKeys;
    FakeWindowFocus focus;
    PlatformServices services = platformServices();
    services.hotKeys = &hotKeys;
    services.windowFocus = &focus;
    make(services).launch();
    const KeyShortcut search = Preferences::defaultSearchShortcut;
    const KeyShortcut clipboard = Preferences::defaultClipboardShortcut;
    EXPECT_EQ(hotKeys.registered.at(SearchHotKey::searchId),
              FakeHotKeys::Combination(int(search.keyCode), search.modifiers));
    EXPECT_FALSE(hotKeys.registered.contains(SearchHotKey::clipboardId)) << "the history is off by default";

    hotKeys.press(int(search.keyCode), search.modifiers);
    EXPECT_TRUE(app->panels()->searchPanel().isVisible());
    hotKeys.press(int(search.keyCode), search.modifiers);
    EXPECT_FALSE(app->panels()->searchPanel().isVisible()) << "the hot key toggles";

    app->preferences().setClipboardHistoryEnabled(true);
    hotKeys.press(int(clipboard.keyCode), clipboard.modifiers);
    EXPECT_TRUE(app->panels()->clipboardPanel().isVisible());

    app->preferences().setSearchShortcut(std::nullopt);
    EXPECT_FALSE(hotKeys.registered.contains(SearchHotKey::searchId));
}

TEST_F(ApplicationTest, TheShellsCommandsReachTheOneSettingsWindow)
{
    launch();
    ShellPorts& ports = app->ports();
    ASSERT_TRUE(ports.showSettings && ports.showLibrary && ports.newSnippet && ports.newGroup);
    const int others = app->foreground().openWindowCount(); // the welcome guide of a first start
    ports.showSettings(SettingsSection::General);
    SettingsWindowController& settings = app->settingsWindow();
    ASSERT_TRUE(settings.window());
    EXPECT_TRUE(settings.window()->isVisible());
    EXPECT_EQ(app->settingsNavigation().section(), SettingsSection::General);
    EXPECT_EQ(app->foreground().openWindowCount(), others + 1);
    // The window carries the application menus.
    const QMenuBar* bar = settings.window()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->actions().size(), 4);

    ports.showLibrary();
    EXPECT_EQ(app->settingsNavigation().section(), SettingsSection::Snippets);
    EXPECT_EQ(app->libraryModel().selection().size(), 1);
    const std::size_t before = app->store().library().snippets.size();
    ports.newSnippet();
    EXPECT_EQ(app->store().library().snippets.size(), before + 1);
    EXPECT_EQ(app->foreground().openWindowCount(), others + 1);

    // "Make Snippet…" in the clipboard history is the library's New Snippet: made in the group shown, selected,
    // the search cleared and its name ready to type over.
    settings.closeWindow();
    EXPECT_EQ(app->foreground().openWindowCount(), others);
    const QString group = app->store().addGroup(QStringLiteral("Clippings")).id;
    app->libraryModel().setSection(LibrarySection::group(group));
    app->libraryModel().setSearch(QStringLiteral("hides everything"));
    ClipboardItem item;
    item.kind = ClipboardItem::Kind::Text;
    item.text = QStringLiteral("from the clipboard");
    const std::optional<QString> madeId = app->clipboardHistory().saveAsSnippet(item);
    scheduler.advance(0);
    EXPECT_TRUE(settings.window()->isVisible());
    ASSERT_EQ(app->libraryModel().selection().size(), 1);
    const std::optional<Snippet> made = app->store().snippet(*app->libraryModel().selection().begin());
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text, QStringLiteral("from the clipboard"));
    EXPECT_EQ(madeId, made->id);
    EXPECT_EQ(made->group, group);
    EXPECT_EQ(app->libraryModel().search(), QString());
    const auto* name = qobject_cast<QLineEdit*>(settings.window()->focusWidget());
    ASSERT_TRUE(name) << "the focus is not in a field";
    EXPECT_EQ(name->objectName(), QStringLiteral("nameField"));
    EXPECT_EQ(name->selectedText(), made->name);
}

// A commit carries text alone: a formatted snippet with a picture gives its plain text, its lists written out and
// the picture left out, with its placeholders filled in.
TEST_F(ApplicationTest, TheInputMethodCommitsThePlainTextOfFormattedAndPictureSnippets)
{
    FakeInputMethodEngine engine;
    accessibility.trusted = false; // an X11 server without RECORD: the engine is the route
    PlatformServices services = platformServices();
    services.inputMethod = &engine;
    make(services);
    launch();

    const QByteArray png = imageBytes(40, 20);
    const auto name = *RichText::pictureName(png);
    ASSERT_TRUE(app->store().pictures().storePictures({{name.fileName, png}}));
    RichText rich;
    rich.paragraphs = {para({text("Dear "), bold("you"), text(" {clipboard}")}),
                       item(RichText::ListKind::Bullet, 0, "one"), para({picture(name.name, 40, 20)}),
                       para({italic("Anna")})};
    rich.pictures[name.name] = RichText::Picture {name.mimeType, name.fileName, std::nullopt};
    Snippet snippet;
    snippet.id = QStringLiteral("RICH-1");
    snippet.name = QStringLiteral("Letter");
    snippet.abbreviation = QStringLiteral(";letter");
    snippet.rich = rich.normalized();
    snippet.text = RichText::plainText(rich.paragraphs);
    SnippetLibrary library;
    library.snippets.push_back(snippet);
    app->store().setLibrary(library);
    pasteboard.copyTextFromElsewhere(QStringLiteral("friend"));

    engine.typeEach(QStringLiteral(";letter"));
    scheduler.advance(0.2);
    EXPECT_EQ(engine.edits,
              (QStringList {QStringLiteral("delete 6"), QStringLiteral("commit Dear you friend\n\u2022 one\n\nAnna")}));
    app.reset();
}

// The desktop's consent to lend its keyboard is a credential: a token an earlier version left in the settings file
// moves to the keyring at the start and serves there, and a new consent's token goes to the keyring alone.
TEST_F(ApplicationTest, TheRemoteKeyboardsTokenIsKeptInTheKeyring)
{
    FakeInputMethodEngine engine;
    FakeRemoteKeyboard keyboard;
    tap.canStart = false;
    PlatformServices services = platformServices();
    services.inputMethod = &engine;
    services.remoteKeyboard = &keyboard;
    services.waylandSession = true;
    defaults.set(RemoteKeyboardToken::settingsKey, QStringLiteral("earlier"));
    make(services);
    launch();
    EXPECT_FALSE(defaults.contains(RemoteKeyboardToken::settingsKey));
    EXPECT_EQ(keyboard.tokensHanded, QStringList {"earlier"});

    Q_EMIT keyboard.restoreTokenReceived(QStringLiteral("renewed"));
    EXPECT_EQ(keychain.items.value({RemoteKeyboardToken::service, RemoteKeyboardToken::account}), "renewed");
    EXPECT_FALSE(defaults.contains(RemoteKeyboardToken::settingsKey));
    app.reset();
}

// Settings › Expansion follows what it shows as each says so: the engine's notice (the user chose the input source
// in the desktop's menu), a pause and its end, a new decision; nothing asks the engine on a timer.
TEST_F(ApplicationTest, SettingsExpansionFollowsTheEngineThePauseAndTheDecisionsAsTheySaySo)
{
    FakeInputMethodEngine engine;
    FakeApplicationCatalog catalog;
    engine.chosen = false;
    tap.canStart = false;
    workspace.front = RunningApplication {1000, QStringLiteral("Mousepad"), {}};
    PlatformServices services = platformServices();
    services.inputMethod = &engine;
    services.applications = &catalog;
    services.waylandSession = true;
    make(services);
    // The application refers to the engine until it ends.
    const auto ending = qScopeGuard([this] { app.reset(); });
    launch();
    app->ports().showSettings(SettingsSection::Expansion);
    QWidget* window = app->settingsWindow().window();
    ASSERT_TRUE(window);
    auto* status = window->findChild<UXRow*>(QStringLiteral("expansionStatus"));
    ASSERT_TRUE(status);
    auto active = [status] { return status->property("active").toBool(); };
    auto decisionRows = [window] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChildren<QWidget*>(QStringLiteral("expansionDecision")).size();
    };
    EXPECT_FALSE(active());
    EXPECT_EQ(decisionRows(), 0);

    const int asked = engine.answersRead;
    scheduler.advance(3600);
    EXPECT_EQ(engine.answersRead, asked) << "nothing asks the engine on a timer";

    engine.setChosen(true);
    EXPECT_TRUE(active()) << "at once, on the engine's notice";
    app->gate().pause(60, false);
    EXPECT_FALSE(active());
    scheduler.advance(60);
    EXPECT_TRUE(active()) << "the pause ended by its timer";

    engine.typeEach(QStringLiteral(";thx"));
    EXPECT_EQ(decisionRows(), 1) << "the decision shows as the log notes it";
    engine.stop();
    EXPECT_FALSE(active()) << "the engine stopped";
}

// The input method engine expands where the key tap cannot (a Wayland session), and never where the tap already
// does: an X11 session whose input source is this engine would otherwise get every snippet twice.
TEST_F(ApplicationTest, TheInputMethodExpandsOnlyWhereTheKeyTapDoesNot)
{
    const QString snippet = QStringLiteral("Thank you very much for your help!");
    const struct
    {
        const char* name;
        bool tapRuns;
        std::function<void(Application&)> before;
        QStringList edits;
        QStringList chimes;
        // What Settings › Expansion says of it: the key tap decides where it runs.
        QStringList decisions;
    } cases[] = {
        {"the key tap runs (X11)", true, [](Application&) {}, {}, {}, {}},
        {"no key tap (Wayland)",
         false,
         [](Application&) {},
         {QStringLiteral("delete 3"), QStringLiteral("commit ") + snippet},
         {ExpansionGate::chimeName},
         {"Mousepad — ;thx expanded at 12:03"}},
        {"the key tap runs, an excluded application in front",
         true,
         [](Application& a) { a.preferences().setExcludedApps({QStringLiteral("Mousepad")}); },
         {},
         {},
         {}},
        {"an excluded application in front",
         false,
         [](Application& a) { a.preferences().setExcludedApps({QStringLiteral("Mousepad")}); },
         {},
         {},
         {"Mousepad — not expanded: Mousepad is excluded (12:03)"}},
        // A Wayland session's XWayland knows no front window while a Wayland application has the keyboard.
        {"no application known in front",
         false,
         [this](Application& a) {
             a.preferences().setExcludedApps({QStringLiteral("Mousepad")});
             workspace.front.reset();
         },
         {QStringLiteral("delete 3"), QStringLiteral("commit ") + snippet},
         {ExpansionGate::chimeName},
         {"An unknown app — ;thx expanded at 12:03"}},
        // Kept in the settings for the cases after it.
        {"paused",
         false,
         [](Application& a) { a.gate().pause(60, false); },
         {},
         {},
         {"Mousepad — not expanded: paused (12:03)"}},
        {"expansion off",
         false,
         [](Application& a) { a.preferences().setExpansionEnabled(false); },
         {},
         {},
         {"Mousepad — not expanded: expansion is turned off (12:03)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeInputMethodEngine engine;
        workspace.front = RunningApplication {1000, QStringLiteral("Mousepad"), {}};
        tap.canStart = c.tapRuns;
        sound.played.clear();
        PlatformServices services = platformServices();
        services.inputMethod = &engine;
        services.waylandSession = !c.tapRuns;
        make(services);
        launch();
        ASSERT_TRUE(engine.isRunning());
        EXPECT_EQ(app->expander() && app->expander()->isRunning(), c.tapRuns);
        app->preferences().setPlaySound(true);
        c.before(*app);

        engine.typeEach(QStringLiteral(";thx"));
        scheduler.advance(0.2);
        EXPECT_EQ(engine.edits, c.edits);
        EXPECT_EQ(sound.played, c.chimes);
        QStringList decisions;
        for (const ExpansionDecision& decision : app->expansionLog().decisions())
            decisions.append(ExpansionLog::sentence(decision, decision.application, QStringLiteral("12:03")));
        EXPECT_EQ(decisions, c.decisions);
        // The application refers to the engine until it ends.
        app.reset();
    }
}
