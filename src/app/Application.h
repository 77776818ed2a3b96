#pragma once

#include "ShellPorts.h"
#include "expansion/CaretSource.h"

#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Scheduler.h"
#include "expansion/ExpansionStatus.h"
#include "expansion/SnippetExpansion.h"
#include "expansion/SnippetSource.h"
#include "platform/Accessibility.h"
#include "platform/PlatformServices.h"
#include "preferences/Preferences.h"
#include "preferences/SettingsSync.h"
#include "settings/SettingsAboutPage.h"

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

namespace zv {

class AppMenus;
class AppWindows;
class ClipboardHistory;
class DesktopNotices;
class Dialogs;
class Expander;
class ExpansionGate;
class ExpansionLog;
class InputMethodExpander;
class InputMethodInsertion;
class InputSourceSetup;
class LibraryModel;
class LibraryPreread;
class ExpansionPipeline;
class GeneralPage;
class GlobalShortcutHotKeys;
class Services;
class PermissionWindow;
class Panels;
class RemoteKeyboardToken;
class SettingsNavigation;
struct ImportReport;
struct SettingsPage;
class SettingsWindowController;
class SyncSettingsSwitch;
class StatusItemController;
class TextInserter;
class Typewriter;
class WindowForeground;
class SnippetStore;
class SessionRoute;

// The composition root: builds the one instance of each service, wires the calls that run against the
// subsystem order, and starts everything in the fixed launch order.
class Application : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        PlatformServices platform;
        Defaults& defaults;
        Scheduler& scheduler;
        Clock& clock;
        qint64 ownPid;
        // True when a test runs the application: the start-up stops after the appearance and the installation
        // count never counts. The program's start passes false.
        bool insideTest = false;
    };

    // Calls out to the desktop. Each is optional; what an empty one does is said beside it.
    struct Ports
    {
        // Draws the expansion's effect; empty: no effect is drawn.
        std::function<void(ExpansionEffect, const QString& text, const QString& abbreviation)> showOverlay;
        // Draws the effect of an expansion by the input method at the caret it was told (window coordinates);
        // empty: no effect is drawn there.
        std::function<void(ExpansionEffect, const QString& text, const QString& abbreviation, const QRectF& caret)>
            showOverlayAtCaret;
        // The welcome guide's "Continue": turns on what typing into other applications needs; empty: nothing.
        std::function<void()> requestTrust;
        // The welcome guide's "Open Settings": the desktop's accessibility settings, or why there are none;
        // empty: nothing opens.
        std::function<void()> openAccessibilitySettings;
        // Tells the user that the login item could not be changed; empty: the error is not shown.
        std::function<void(const QString& error)> showError;
        // Ends the program (the quit items); empty: QCoreApplication::quit.
        std::function<void()> quit;
        // Start-up steps of services wired outside the shell: the update loop, the installation count, and the
        // two global hot keys with their panel toggles; empty: the application's own services start.
        std::function<void()> startUpdates;
        std::function<void()> startInstallCount;
        std::function<void()> setUpHotKeys;
        // Asks which settings win when sync is turned on with a folder that holds some already; empty: the
        // sync's own default.
        SettingsSync::AskAboutExistingSettings askAboutExistingSettings;
    };

    explicit Application(Deps deps, Ports ports = {}, QObject* parent = nullptr);
    ~Application() override;

    // Starts everything in a fixed order: the accent and appearance (and nothing more inside a test), the
    // snippet store (its change callback first, then loaded with the starter snippets on a first launch), the
    // update loop, the installation count, the tray icon, the hot keys, the clipboard history, the expander, the
    // tray icon's look, the settings sync, the permission's observer, and the welcome guide when it is due. With
    // `preread`, the snippet file read and decoded early, which the store's load takes.
    void launch(LibraryPreread* preread = nullptr);
    // Takes up a permission granted or withdrawn meanwhile: the expander starts or stops, the icon follows.
    void permissionChanged();
    // Starts or stops the key tap with the setting and the permission, where the session has one.
    void refreshExpander();
    // Another launch asked this copy to show itself: the snippet library, unless a window is showing already.
    void reopen();
    // Whether one of the application's windows is on screen (menus do not count).
    static bool hasVisibleWindows();
    // The welcome guide is due on a first start, and later while typing into other applications is impossible
    // though expansion is on.
    bool shouldShowWelcome() const;

    Preferences& preferences() { return *m_preferences; }
    SnippetStore& store() { return *m_store; }
    // The key tap's expander: in an X11 session only, where the tap can be the route.
    Expander* expander() { return m_expander.get(); }
    ExpansionGate& gate() { return *m_gate; }
    const SessionRoute& route() const { return *m_route; }
    const ExpansionLog& expansionLog() const { return *m_expansionLog; }
    // Null without an input method framework in the platform.
    InputMethodExpander* inputMethodExpander() { return m_inputMethod.get(); }
    ClipboardHistory& clipboardHistory() { return *m_clipboardHistory; }
    // The update check, installation count and review, with their menu commands and settings sections.
    Services& services() { return *m_services; }
    // The calls into windows and services of other subsystems; fill them before launch.
    ShellPorts& ports() { return m_ports; }
    WindowForeground& foreground() { return *m_foreground; }
    AppWindows& windows() { return *m_windows; }
    PermissionWindow& welcome() { return *m_welcome; }
    // The search and clipboard history panels; none without hot keys.
    Panels* panels() { return m_panels.get(); }
    // The settings window and the shared state of its pages.
    // Made on first use: a library of thousands of snippets costs the model memory the idle program need not hold.
    SettingsWindowController& settingsWindow();
    SettingsNavigation& settingsNavigation() { return *m_navigation; }
    LibraryModel& libraryModel();

private:
    SnippetExpansion makeSnippetExpansion();
    void connectServicePorts();
    void connectPanelPorts();
    void connectLibraryPorts();
    void wireSettingsWindow();
    QWidget* makeSettingsRoot(std::function<void()> close);
    std::vector<SettingsPage> settingsPages();
    GeneralPage* makeGeneralPage();
    SettingsAboutPage::Ports aboutPorts();
    static AppIdentity appIdentity();
    Preferences::Ports preferencePorts();
    void startSettingsSync();
    std::unique_ptr<ClipboardHistory> makeClipboardHistory();
    void makeShell();
    QWidget* makeWelcomeView(std::function<void()> close);
    void quit();
    ExpansionStatus expansionStatus() const;
    // Calls `changed` (for as long as `context` lives) whenever expansionStatus() may answer differently.
    void followExpansionStatus(QObject* context, const std::function<void()>& changed);
    std::unique_ptr<Panels> makePanels(const SnippetExpansion& expansion);
    void connectNotices();
    void tellImportOnDesktop(const ImportReport& report, std::function<void(bool shown)> told);
    bool userIsInAnotherApplication() const;
    void showInputMethodEffect(const QString& text, const QString& abbreviation);
    std::unique_ptr<InputMethodInsertion> makeInputMethodInsertion(const SnippetExpansion& expansion);

    PlatformServices m_platform;
    Defaults& m_defaults;
    Scheduler& m_scheduler;
    Clock& m_clock;
    bool m_insideTest;
    qint64 m_ownPid;
    Ports m_appPorts;

    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<SnippetStore> m_store;
    std::unique_ptr<SnippetSource> m_snippets;
    std::unique_ptr<TextInserter> m_inserter;
    std::unique_ptr<Typewriter> m_typewriter;
    std::unique_ptr<ExpansionPipeline> m_pipeline;
    std::unique_ptr<ExpansionLog> m_expansionLog;
    // The session's own, when the platform hands in none.
    std::unique_ptr<SessionRoute> m_ownRoute;
    SessionRoute* m_route = nullptr;
    std::unique_ptr<ExpansionGate> m_gate;
    std::unique_ptr<Expander> m_expander;
    std::unique_ptr<InputMethodExpander> m_inputMethod;
    // The remote keyboard's consent token, in the keyring.
    std::unique_ptr<RemoteKeyboardToken> m_remoteKeyboardToken;
    std::unique_ptr<InputMethodInsertion> m_inputMethodInsertion;
    // In a Wayland session: the input source the user chooses, for the welcome guide and the settings.
    std::unique_ptr<InputSourceSetup> m_inputSource;
    // Where the panels open and the effects are drawn.
    CaretSource m_caretSource;
    std::unique_ptr<SettingsSync> m_sync;
    std::unique_ptr<ClipboardHistory> m_clipboardHistory;
    std::unique_ptr<Services> m_services;
    std::unique_ptr<DesktopNotices> m_notices;
    int m_importsTold = 0;
    ShellPorts m_ports;
    std::unique_ptr<WindowForeground> m_foreground;
    std::unique_ptr<AppWindows> m_windows;
    std::unique_ptr<PermissionWindow> m_welcome;
    std::unique_ptr<StatusItemController> m_statusItem;
    std::unique_ptr<AppMenus> m_menus;
    // The panels' shortcuts bound by the desktop, where it binds them (PlatformServices::globalShortcuts).
    std::unique_ptr<GlobalShortcutHotKeys> m_desktopHotKeys;
    std::unique_ptr<Panels> m_panels;
    std::unique_ptr<Dialogs> m_dialogs;
    std::unique_ptr<LibraryModel> m_library;
    std::unique_ptr<SettingsNavigation> m_navigation;
    std::unique_ptr<SyncSettingsSwitch> m_syncSwitch;
    std::unique_ptr<SettingsWindowController> m_settingsWindow;
};

} // namespace zv
