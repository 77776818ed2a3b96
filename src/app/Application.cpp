#include "Application.h"

#include "AboutView.h"
#include "AppInfo.h"
#include "AppMenus.h"
#include "AppWindows.h"
#include "Appearance.h"
#include "CommandLine.h"
#include "DesktopNotices.h"
#include "HelpView.h"
#include "InputSourceSetup.h"
#include "Panels.h"
#include "PermissionWindow.h"
#include "Services.h"
#include "StatusItemController.h"
#include "WebPage.h"
#include "WelcomeView.h"
#include "WindowForeground.h"

#include "clipboard/ClipboardHistory.h"
#include "clipboard/ClipboardHistorySettings.h"
#include "clipboard/ClipboardPanelModel.h"
#include "core/Log.h"
#include "core/Settings.h"
#include "editor/LibraryFiles.h"
#include "editor/LibraryModel.h"
#include "editor/LibrarySidebar.h"
#include "editor/LibraryToolbar.h"
#include "editor/LibraryView.h"
#include "expansion/Expander.h"
#include "expansion/ExpansionGate.h"
#include "expansion/ExpansionPipeline.h"
#include "expansion/InputMethodExpander.h"
#include "expansion/InputMethodInsertion.h"
#include "expansion/RemoteKeyboardToken.h"
#include "expansion/StoreSnippets.h"
#include "expansion/TextInserter.h"
#include "expansion/Typewriter.h"
#include "library/Placeholders.h"
#include "library/RichTextPlaceholders.h"
#include "library/SnippetImportExport.h"
#include "library/SnippetStore.h"
#include "library/format/PasteboardWriter.h"
#include "panels/GlobalShortcutHotKeys.h"
#include "panels/SearchHotKey.h"
#include "platform/Accessibility.h"
#include "platform/DesktopSettings.h"
#include "platform/InputMethodEngine.h"
#include "platform/Pasteboard.h"
#include "platform/RemoteKeyboard.h"
#include "platform/SessionRoute.h"
#include "platform/Sound.h"
#include "preferences/SettingsSync.h"
#include "preferences/SyncedSettings.h"
#include "services/InstallCountSettingsSection.h"
#include "services/Review.h"
#include "services/ReviewSettingsSection.h"
#include "services/ReviewView.h"
#include "services/UpdateSettingsSection.h"
#include "services/Updates.h"
#include "settings/AnimationSettings.h"
#include "settings/ExpansionSettings.h"
#include "settings/GeneralPage.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsRoot.h"
#include "settings/SettingsWindowController.h"
#include "settings/SyncSettingsSwitch.h"
#include "uikit/QtDialogs.h"
#include "uikit/UXKit.h"
#include "uikit/UXPage.h"

#include <QApplication>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace zv {

Application::Application(Deps deps, Ports ports, QObject* parent)
    : QObject(parent)
    , m_platform(deps.platform)
    , m_defaults(deps.defaults)
    , m_scheduler(deps.scheduler)
    , m_clock(deps.clock)
    , m_insideTest(deps.insideTest)
    , m_ownPid(deps.ownPid)
    , m_appPorts(std::move(ports))
{
    const PlatformServices& platform = m_platform;
    Defaults& defaults = m_defaults;
    Scheduler& scheduler = m_scheduler;
    Clock& clock = m_clock;
    m_preferences = std::make_unique<Preferences>(defaults, preferencePorts());
    m_store = SnippetStore::create(defaults, scheduler, clock, [this] { return m_preferences->prefix(); });
    m_snippets = std::make_unique<StoreSnippets>(*m_store);

    const SnippetExpansion expansion = makeSnippetExpansion();
    m_inserter = std::make_unique<TextInserter>(
        TextInserter::Deps {platform.pasteboard, platform.poster, scheduler, expansion, platform.keyboardHold});
    m_typewriter = std::make_unique<Typewriter>(
        Typewriter::Deps {platform.poster, *m_inserter, platform.pasteboard, scheduler, expansion, *m_preferences});
    ExpansionPipeline::Ports pipelinePorts;
    pipelinePorts.showOverlay = m_appPorts.showOverlay;
    if (DesktopSettings* desktop = platform.desktop)
        pipelinePorts.reduceMotion = [desktop] { return desktop->reduceMotion(); };
    m_pipeline = std::make_unique<ExpansionPipeline>(
        ExpansionPipeline::Deps {*m_inserter, *m_typewriter, platform.accessibility, platform.pasteboard, scheduler,
                                 expansion, *m_preferences},
        std::move(pipelinePorts));
    m_expansionLog = std::make_unique<ExpansionLog>(clock, platform.workspace);
    m_route = platform.route;
    if (!m_route) {
        m_ownRoute = std::make_unique<SessionRoute>(platform.waylandSession ? SessionType::Wayland : SessionType::X11,
                                                    platform.accessibility, platform.inputMethod);
        m_route = m_ownRoute.get();
    }
    m_gate =
        std::make_unique<ExpansionGate>(ExpansionGate::Deps {platform.workspace, platform.accessibility, platform.sound,
                                                             platform.continuous, clock, *m_preferences, deps.ownPid});
    // The key tap can only be the route of an X11 session.
    if (m_route->asksKeyTapPermission())
        m_expander = std::make_unique<Expander>(
            Expander::Deps {platform.tap, platform.workspace, platform.accessibility, scheduler, *m_snippets,
                            *m_preferences, *m_pipeline, *m_gate, m_expansionLog.get()});
    m_remoteKeyboardToken = std::make_unique<RemoteKeyboardToken>(platform.keychain, platform.background);
    m_remoteKeyboardToken->moveOutOf(defaults);
    if (platform.inputMethod) {
        InputMethodExpander::Ports inputMethodPorts;
        inputMethodPorts.expanding = [this](const QString& text, const QString& abbreviation) {
            showInputMethodEffect(text, abbreviation);
        };
        inputMethodPorts.typewriter = [this]() -> std::optional<bool> {
            if (m_pipeline->effectiveEffect() != ExpansionEffect::Typewriter)
                return std::nullopt;
            return m_preferences->typedLineBreak() == Preferences::TypedLineBreak::ShiftReturn;
        };
        inputMethodPorts.pasteRich = [this](const PasteboardItem& item) {
            return m_inputMethodInsertion && m_inputMethodInsertion->pasteTyped(item);
        };
        m_inputMethod = std::make_unique<InputMethodExpander>(
            InputMethodExpander::Deps {*platform.inputMethod, scheduler, *m_snippets, platform.pasteboard, expansion,
                                       *m_gate, m_expansionLog.get(), m_route},
            std::move(inputMethodPorts));
        // Where no key tap can run, the user chooses the engine as the desktop's input source.
        if (!m_route->asksKeyTapPermission()) {
            m_inputSource = std::make_unique<InputSourceSetup>(platform.inputMethod, platform.inputSources,
                                                               InputSourceSetup::desktopFrom(platform.currentDesktop));
            m_inputMethodInsertion = makeInputMethodInsertion(expansion);
        }
    }
    m_caretSource = CaretSource(
        CaretSource::kindFor(platform.waylandSession, platform.placesWindows, platform.inputMethod != nullptr),
        platform.queries, platform.inputMethod);
    m_sync = std::make_unique<SettingsSync>(scheduler, clock);
    m_clipboardHistory = makeClipboardHistory();
    m_services = Services::createForDesktop(platform, defaults, scheduler, clock, m_insideTest);
    if (!m_appPorts.startUpdates)
        m_appPorts.startUpdates = [this] { m_services->startUpdates(); };
    if (!m_appPorts.startInstallCount)
        m_appPorts.startInstallCount = [this] { m_services->startInstallCount(); };
    if (!m_appPorts.setUpHotKeys)
        m_appPorts.setUpHotKeys = [this] {
            if (m_panels)
                m_panels->start();
        };
    connectServicePorts();
    connectNotices();
    m_panels = makePanels(expansion);
    makeShell();
    connectPanelPorts();
    connectLibraryPorts();
    wireSettingsWindow();
}

// What the user should learn while working elsewhere goes to the desktop's notifications, one per cause: the
// history that stopped recording and the update that the automatic check found (the imports' results are told
// by LibraryFiles, through tellImportOnDesktop).
void Application::connectNotices()
{
    m_notices = std::make_unique<DesktopNotices>(m_platform.notifications);
    m_services->setUpdateNotifier([this](const UpdateAlert& alert, std::function<void(bool)> told) {
        const DesktopNotifications::Notice notice {alert.message, alert.informative,
                                                   tr("Show", "Notification of an update: opens the update alert")};
        m_notices->tell(DesktopNotices::Cause::UpdateAvailable, alert.message + alert.informative, notice,
                        std::move(told), [this] { m_services->showAvailableUpdate(); });
    });
    ClipboardHistory* history = m_clipboardHistory.get();
    connect(history, &ClipboardHistory::keyProblemChanged, this, [this, history] {
        const Keychain::Problem problem = history->keyProblem();
        // What the user can act on: a keyring to start, unlock or allow. One that is slow to answer, or failed
        // otherwise, is asked again by the history itself.
        const bool stopped = problem == Keychain::Problem::NoService || problem == Keychain::Problem::Locked ||
            problem == Keychain::Problem::Refused;
        if (!stopped) {
            if (problem == Keychain::Problem::None)
                m_notices->end(DesktopNotices::Cause::ClipboardHistoryStopped);
            return;
        }
        m_notices->tell(DesktopNotices::Cause::ClipboardHistoryStopped, QString::number(int(problem)),
                        {tr("Clipboard history stopped recording", "Notification title"),
                         ClipboardPanelModel::keyProblemText(problem)});
    });
}

void Application::tellImportOnDesktop(const ImportReport& report, std::function<void(bool shown)> told)
{
    // Every import is an occurrence of its own; its notification takes the place of the one before.
    m_notices->tell(DesktopNotices::Cause::ImportDone, QString::number(++m_importsTold),
                    {report.message, report.informativeText}, std::move(told));
}

// Another program's window in front; nothing known in front (a chooser just closed, say) is not that.
bool Application::userIsInAnotherApplication() const
{
    const std::optional<RunningApplication> front = m_platform.workspace.frontApplication();
    return front && front->pid > 0 && front->pid != m_ownPid;
}

// The shell's menus and About window reach the update check, the installation count and the review here.
void Application::connectServicePorts()
{
    Services& services = *m_services;
    m_ports.availableUpdateVersion = [&services]() -> std::optional<QString> {
        const auto& available = services.updates().available();
        return available ? std::optional<QString>(available->version) : std::nullopt;
    };
    m_ports.showUpdateAlert = [&services] { services.showAvailableUpdate(); };
    m_ports.isCheckingForUpdates = [&services] { return !services.canCheckForUpdates(); };
    m_ports.checkForUpdates = [&services] { services.checkForUpdates(); };
    m_ports.openIdeasPage = [&services] { services.openIdeasPage(); };
    m_ports.reviewSent = [&services] { return services.review().reviewSent(); };
    m_ports.makeReviewView = [&services](std::function<void()> close) -> QWidget* {
        return new ReviewView(services.review(), services.environment(), std::move(close));
    };
}

void Application::makeShell()
{
    m_foreground = std::make_unique<WindowForeground>(m_scheduler);

    AppWindows::Ports views;
    views.about = [this] {
        AboutView::Ports actions;
        actions.showLibrary = [this] { m_ports.showLibrary(); };
        actions.showSettings = [this] { m_ports.showSettings(std::nullopt); };
        actions.showReview = [this] { m_windows->showReview(); };
        actions.reviewSent = [this] { return m_ports.reviewSent(); };
        auto* view = new AboutView(actions);
        connect(&m_services->review(), &Review::reviewSentChanged, view, &AboutView::updateReviewLink);
        return view;
    };
    views.review = [this](std::function<void()> close) { return m_ports.makeReviewView(std::move(close)); };
    views.help = [this] {
        auto* view = new HelpView([this] { return m_preferences->prefix(); },
                                  [this] {
                                      const std::optional<KeyShortcut> shortcut = m_preferences->searchShortcut();
                                      return shortcut ? shortcut->text(&m_platform.layout) : QString();
                                  });
        connect(m_preferences.get(), &Preferences::prefixChanged, view, &HelpView::prefixChanged);
        connect(m_preferences.get(), &Preferences::searchShortcutChanged, view, &HelpView::searchShortcutChanged);
        return view;
    };
    m_windows = std::make_unique<AppWindows>(*m_foreground, m_defaults, std::move(views));
    m_welcome = std::make_unique<PermissionWindow>(
        *m_foreground, m_defaults, [this](std::function<void()> close) { return makeWelcomeView(std::move(close)); });

    if (m_platform.statusItem) {
        StatusItemController::Ports actions;
        actions.showPermission = [this] { m_welcome->show(); };
        actions.showAbout = [this] { m_windows->showAbout(); };
        actions.quit = [this] { quit(); };
        actions.isExpanding = [this] { return expansionStatus().active; };
        m_statusItem = std::make_unique<StatusItemController>(
            *m_platform.statusItem,
            StatusItemController::Deps {*m_gate, *m_preferences, *m_clipboardHistory, *m_route, m_clock,
                                        &m_platform.layout, m_panels ? &m_panels->hotKey() : nullptr,
                                        m_platform.globalShortcuts},
            m_ports, std::move(actions));
        connect(m_gate.get(), &ExpansionGate::resumed, m_statusItem.get(), &StatusItemController::updateIcon);
        connect(m_clipboardHistory.get(), &ClipboardHistory::statusChanged, m_statusItem.get(),
                &StatusItemController::updateIcon);
    }

    AppMenus::Ports menuActions;
    menuActions.showAbout = [this] { m_windows->showAbout(); };
    menuActions.showHelp = [this] { m_windows->showHelp(); };
    menuActions.showReview = [this] { m_windows->showReview(); };
    menuActions.showWelcome = [this] { m_welcome->show(); };
    menuActions.quit = [this] { quit(); };
    m_menus = std::make_unique<AppMenus>(m_ports, std::move(menuActions));
}

QWidget* Application::makeWelcomeView(std::function<void()> close)
{
    WelcomeView::Ports actions;
    actions.done = std::move(close);
    actions.requestTrust = m_appPorts.requestTrust;
    actions.openAccessibilitySettings = m_appPorts.openAccessibilitySettings;
    actions.showGeneralSettings = [this] { m_ports.showSettings(SettingsSection::General); };
    actions.refreshExpander = [this] { refreshExpander(); };
    actions.showLoginItemError = m_appPorts.showError;
    actions.showHelp = [this] { m_windows->showHelp(); };
    // Someone coming from another text expander is offered their snippets from its folders.
    QStringList peerNames;
    QStringList peerFolders;
    for (const auto& source :
         SnippetImportExport::peerFoldersIn(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))) {
        peerNames << SnippetImportExport::peerName(source);
        peerFolders << source.path;
    }
    actions.importPeerSnippets = [this, peerFolders] {
        LibraryFiles::importPaths(*m_store, *m_dialogs, peerFolders, nullptr,
                                  std::bind_front(&Application::tellImportOnDesktop, this),
                                  std::bind_front(&Application::userIsInAnotherApplication, this));
    };
    return new WelcomeView(WelcomeView::Deps {m_platform.accessibility, *m_preferences, &m_platform.layout,
                                              m_platform.loginItem, m_scheduler,
                                              m_panels ? &m_panels->hotKey() : nullptr, m_inputSource.get(), peerNames,
                                              m_panels ? m_platform.globalShortcuts : nullptr,
                                              CommandLine::commandToBind(QStringLiteral("--search"))},
                           std::move(actions));
}

void Application::quit()
{
    if (m_appPorts.quit)
        m_appPorts.quit();
    else
        QCoreApplication::quit();
}

std::unique_ptr<Panels> Application::makePanels(const SnippetExpansion& expansion)
{
    if (m_platform.globalShortcuts)
        m_desktopHotKeys = std::make_unique<GlobalShortcutHotKeys>(*m_platform.globalShortcuts, m_scheduler);
    HotKeys* hotKeys = m_desktopHotKeys ? static_cast<HotKeys*>(m_desktopHotKeys.get()) : m_platform.hotKeys;
    if (!hotKeys)
        return nullptr;
    Panels::Deps deps {*hotKeys,
                       *m_preferences,
                       *m_snippets,
                       *m_clipboardHistory,
                       *m_pipeline,
                       m_platform.accessibility,
                       m_platform.pasteboard,
                       m_platform.sound,
                       m_scheduler,
                       m_clock,
                       expansion,
                       m_platform.queries,
                       m_platform.windowFocus,
                       m_platform.waylandSession ? std::optional<CaretSource>(m_caretSource) : std::nullopt,
                       m_platform.background};
    deps.inputMethod = m_inputMethodInsertion.get();
    return std::make_unique<Panels>(deps);
}

// The input method's expansions get their effect at the caret the field told it, where a window can be put there.
void Application::showInputMethodEffect(const QString& text, const QString& abbreviation)
{
    if (m_caretSource.kind() != CaretSource::Kind::InputMethod || !m_appPorts.showOverlayAtCaret)
        return;
    const ExpansionEffect effect = m_pipeline->effectiveEffect();
    const std::optional<QRectF> caret = m_caretSource.inputMethodCaret();
    if (isOverlayEffect(effect) && caret)
        m_appPorts.showOverlayAtCaret(effect, text, abbreviation, *caret);
}

// In a Wayland session the panels insert through the input method, and paste formatting with the keyboard the
// desktop lends; the token of the user's consent is kept in the keyring for the next start.
std::unique_ptr<InputMethodInsertion> Application::makeInputMethodInsertion(const SnippetExpansion& expansion)
{
    RemoteKeyboard* keyboard = m_platform.remoteKeyboard;
    if (keyboard)
        connect(keyboard, &RemoteKeyboard::restoreTokenReceived, this,
                [this](const QString& token) { m_remoteKeyboardToken->write(token); });
    InputMethodInsertion::Ports ports;
    ports.readRestoreToken = [this](std::function<void(const QString&)> done) {
        m_remoteKeyboardToken->read(std::move(done));
    };
    // A typed snippet is told about from inside the field's key handler, where the alert's own event loop must not
    // run: the field waits for that key's answer, and its focus and keys would reach the engine in the middle of
    // the expansion. The alert opens once the handler has returned.
    ports.tell = [this](const QString& why) {
        QTimer::singleShot(0, this, [this, why] {
            if (m_appPorts.showError)
                m_appPorts.showError(why);
        });
    };
    return std::make_unique<InputMethodInsertion>(
        InputMethodInsertion::Deps {*m_inputMethod, *m_inserter, m_platform.pasteboard, expansion, keyboard},
        std::move(ports));
}

// The menus' Import and Export ask for the file with the desktop's own dialogs.
void Application::connectLibraryPorts()
{
    m_dialogs = std::make_unique<QtDialogs>(m_platform.fileChooser);
    m_ports.importSnippets = [this] {
        LibraryFiles::importSnippets(*m_store, *m_dialogs, nullptr,
                                     std::bind_front(&Application::tellImportOnDesktop, this),
                                     std::bind_front(&Application::userIsInAnotherApplication, this));
    };
    m_ports.exportSnippets = [this] { LibraryFiles::exportSnippets(*m_store, *m_dialogs, std::nullopt); };
}

// One settings window for the whole run, made on its first showing; every "Settings…", "Open Zivadari", "New
// Snippet" and "New Group" reaches it here.
void Application::wireSettingsWindow()
{
    m_navigation = std::make_unique<SettingsNavigation>();
    m_ports.showSettings = [this](std::optional<SettingsSection> section) { settingsWindow().show(section); };
    m_ports.showLibrary = [this] { settingsWindow().showLibrary(); };
    m_ports.newSnippet = [this] { libraryModel().newSnippet(); };
    m_ports.newGroup = [this] { libraryModel().newGroup(); };
}

LibraryModel& Application::libraryModel()
{
    if (!m_library) {
        m_library = std::make_unique<LibraryModel>(*m_store, *m_dialogs);
        m_library->setWaylandSession(m_platform.waylandSession);
    }
    return *m_library;
}

SettingsWindowController& Application::settingsWindow()
{
    if (m_settingsWindow)
        return *m_settingsWindow;
    m_syncSwitch = std::make_unique<SyncSettingsSwitch>(*m_sync, m_scheduler,
                                                        SyncSettingsSwitch::defaultChooser(*m_dialogs, m_scheduler));
    SettingsWindowController::Ports ports;
    ports.makeRoot = [this](std::function<void()> close) { return makeSettingsRoot(std::move(close)); };
    ports.installMenus = [this](QMenuBar& bar) { m_menus->install(bar); };
    ports.selectFirstSnippet = [this] { libraryModel().selectFirstWhenNoneSelected(); };
    ports.enterForeground = [this] { m_foreground->enterForeground(); };
    ports.leaveForeground = [this] { m_foreground->leaveForeground(); };
    ports.showWindow = [this](QWidget* window) { m_foreground->showWindow(window); };
    m_settingsWindow = std::make_unique<SettingsWindowController>(
        SettingsWindowController::Deps {*m_navigation, *m_syncSwitch, m_defaults,
                                        SettingsRoot::sidebarWidth(appIdentity()), LibrarySidebar::width()},
        std::move(ports));
    return *m_settingsWindow;
}

QWidget* Application::makeSettingsRoot(std::function<void()> close)
{
    return new SettingsRoot(*m_navigation, settingsPages(), SettingsRoot::footer(appIdentity()), std::move(close));
}

// Each page is made with only what it shows and changes.
std::vector<SettingsPage> Application::settingsPages()
{
    std::vector<SettingsPage> pages;
    pages.push_back({SettingsSection::Snippets, [this] { return new LibraryView(libraryModel()); },
                     [this] { return new LibraryToolbar(libraryModel()); }});
    pages.push_back({SettingsSection::General, [this] { return makeGeneralPage(); }});
    pages.push_back({SettingsSection::Expansion, [this]() -> QWidget* {
                         if (!m_platform.applications)
                             return new UXPage;
                         auto* page = new ExpansionSettings({*m_preferences,
                                                             *m_store,
                                                             *m_dialogs,
                                                             m_platform.accessibility,
                                                             *m_platform.applications,
                                                             {[this] { m_welcome->show(); },
                                                              {},
                                                              [this] { return expansionStatus(); },
                                                              [this] { return m_expansionLog->decisions(); },
                                                              [this](QObject* context, std::function<void()> changed) {
                                                                  followExpansionStatus(context, std::move(changed));
                                                              },
                                                              [this](QObject* context, std::function<void()> changed) {
                                                                  connect(m_expansionLog.get(), &ExpansionLog::changed,
                                                                          context, std::move(changed));
                                                              }},
                                                             m_route->asksKeyTapPermission()});
                         if (m_platform.frontApplicationX11Only)
                             page->showExclusionLimit();
                         return page;
                     }});
    pages.push_back({SettingsSection::Animation, [this] {
                         auto* page = new AnimationSettings(*m_preferences, m_scheduler, m_platform.desktop,
                                                            m_platform.compositor);
                         page->setEffectsUnplaceable(m_caretSource.kind() == CaretSource::Kind::Centred);
                         return page;
                     }});
    pages.push_back({SettingsSection::Clipboard, [this]() -> QWidget* {
                         if (!m_panels)
                             return new UXPage;
                         return new ClipboardHistorySettings({*m_preferences, m_panels->hotKey(), *m_clipboardHistory,
                                                              m_platform.sound, &m_platform.layout,
                                                              m_platform.clipboardNeedsFocus});
                     }});
    pages.push_back({SettingsSection::About, [this] { return new SettingsAboutPage(appIdentity(), aboutPorts()); }});
    return pages;
}

GeneralPage* Application::makeGeneralPage()
{
    GeneralPage::Ports ports;
    ports.showWelcome = [this] { m_welcome->show(); };
    ports.showHelp = [this] { m_windows->showHelp(); };
    ports.showError = m_appPorts.showError;
    ports.makeReviewSection = [this] { return m_services->makeReviewSection(); };
    ports.makeUpdateSection = [this] { return m_services->makeUpdateSection(); };
    ports.makeInstallCountSection = [this] { return m_services->makeInstallCountSection(); };
    return new GeneralPage({*m_preferences, *m_store, *m_syncSwitch, *m_dialogs, m_platform.workspace, m_scheduler,
                            m_clock, m_platform.sound, m_platform.loginItem, m_panels ? &m_panels->hotKey() : nullptr,
                            &m_platform.layout, m_platform.globalShortcuts,
                            CommandLine::commandToBind(QStringLiteral("--search")),
                            CommandLine::commandToBind(QStringLiteral("--clipboard-history"))},
                           std::move(ports));
}

SettingsAboutPage::Ports Application::aboutPorts()
{
    SettingsAboutPage::Ports ports;
    ports.showWelcome = [this] { m_welcome->show(); };
    ports.showReview = [this] { m_windows->showReview(); };
    ports.reviewSent = [this] { return m_services->review().reviewSent(); };
    ports.watchReviewSent = [this](QObject* context, std::function<void()> changed) {
        connect(&m_services->review(), &Review::reviewSentChanged, context, std::move(changed));
    };
    ports.openVendorPage = [](const QString& page) { UXKit::openUrl(webPageUrl(webPageNamed(page))); };
    ports.openUrl = [](const QUrl& url) { UXKit::openUrl(url); };
    return ports;
}

AppIdentity Application::appIdentity()
{
    AppIdentity app;
    app.siteHost = siteRoot().host();
    app.coffeePage = coffeePageUrl();
    app.displayName = appDisplayName();
    app.versionString = appVersionString();
    app.copyright = copyrightText();
    app.icon = appIcon().pixmap(QSize(UXAboutPage::iconSize, UXAboutPage::iconSize), 2.0);
    app.smallIcon = [](bool dark) { return smallAppIcon(dark); };
    return app;
}

// The tray menu opens the panels; the panels open the welcome guide and the library.
void Application::connectPanelPorts()
{
    if (!m_panels)
        return;
    m_ports.showSearchPanel = [this] { m_panels->showSearch(); };
    m_ports.showClipboardPanel = [this] { m_panels->showClipboardHistory(); };
    connect(m_panels.get(), &Panels::permissionWindowRequested, this, [this] { m_welcome->show(); });
    connect(m_panels.get(), &Panels::libraryRequested, this, [this] { m_ports.showLibrary(); });
    connect(m_store.get(), &SnippetStore::libraryChanged, m_panels.get(), &Panels::libraryChanged);
}

std::unique_ptr<ClipboardHistory> Application::makeClipboardHistory()
{
    std::shared_ptr<ClipboardKeyReader> keys;
    if (m_platform.keychain && m_platform.crypto)
        keys = std::make_shared<ClipboardKeyReader>(*m_platform.keychain, *m_platform.crypto,
                                                    AESClipboardCipher::defaultService);
    // The keyring may take longer than a copy may wait: asked now, it has answered by the first copy.
    if (keys && m_preferences->clipboardHistoryEnabled())
        keys->startReading();
    ClipboardHistory::StoreFactory makeStore = [keys, crypto = m_platform.crypto]() {
        if (keys)
            return ClipboardHistory::makeDefaultStore(*keys, *crypto);
        ClipboardHistory::StoreAccess none;
        none.problem = Keychain::Problem::NoService;
        return none;
    };
    ClipboardHistory::Ports ports;
    ports.isEnabled = [this] { return m_preferences->clipboardHistoryEnabled(); };
    ports.keepRule = [this] { return m_preferences->clipboardKeep(); };
    ports.beep = [this] { m_platform.sound.play(QStringLiteral("bell")); };
    // Where no key may be posted but the input method runs (Wayland), a paste goes in through it.
    ports.isTrusted = [this] {
        return m_platform.accessibility.isTrusted() ||
            (m_inputMethodInsertion && m_inputMethodInsertion->isAvailable());
    };
    ports.pasteItems = [this](const ClipboardPayload& items) {
        if (m_platform.accessibility.isTrusted() || !m_inputMethodInsertion)
            m_inserter->pasteItems(items);
        else
            m_inputMethodInsertion->insertItems(items);
    };
    // "Make Snippet…" is the library's New Snippet: the library opens and the snippet is made there.
    ports.newSnippet = [this]() -> std::optional<QString> {
        settingsWindow().showLibrary();
        libraryModel().newSnippet();
        const QSet<QString>& selection = libraryModel().selection();
        return selection.size() == 1 ? std::optional(*selection.begin()) : std::nullopt;
    };
    // A copy of megabytes is captured, sealed and written off the main thread.
    ports.background = m_platform.background;
    auto history = std::make_unique<ClipboardHistory>(m_platform.pasteboard, m_scheduler, m_clock, m_defaults,
                                                      std::move(makeStore), std::move(ports), m_store.get());
    // The inserter's own writes (pastes and restores) are not copies of the user's.
    connect(m_inserter.get(), &TextInserter::pasteboardWritten, history.get(), &ClipboardHistory::noteOwnChange);
    // The welcome guide shows how to grant the permission a paste from the history lacked.
    connect(history.get(), &ClipboardHistory::permissionNeeded, this, [this] { m_welcome->show(); });
    return history;
}

Application::~Application()
{
    // The windows go first: their views hold on to the services below.
    m_settingsWindow.reset();
    m_welcome.reset();
    m_windows.reset();
    if (&UXKit::scheduler() == &m_scheduler)
        UXKit::setScheduler(nullptr);
}

Preferences::Ports Application::preferencePorts()
{
    // The expander is built after the preferences; a side effect that runs before it exists has nothing to do.
    Preferences::Ports ports;
    ports.applyAppearance = [this](Preferences::Appearance appearance) {
        if (m_platform.desktop)
            zv::applyAppearance(appearance, m_platform.desktop->prefersDark());
    };
    ports.refreshExpander = [this] { refreshExpander(); };
    ports.registerSearchShortcut = [this](const std::optional<KeyShortcut>& shortcut) {
        if (m_panels)
            m_panels->hotKey().registerShortcut(shortcut);
    };
    ports.registerClipboardShortcut = [this](const std::optional<KeyShortcut>& shortcut) {
        if (m_panels)
            m_panels->hotKey().registerClipboard(shortcut);
    };
    ports.refreshClipboardHistory = [this] {
        if (m_clipboardHistory)
            m_clipboardHistory->refresh();
    };
    return ports;
}

SnippetExpansion Application::makeSnippetExpansion()
{
    SnippetExpansion expansion;
    expansion.expandText = [this](const QString& text, const std::optional<QString>& clipboard) {
        const Placeholders::Expansion e =
            Placeholders::expand(text, Placeholders::currentContext(m_clock.now(), clipboard));
        return ExpandedText {e.text, e.cursorOffset};
    };
    expansion.expandRich = [this](const RichText& rich, const std::optional<QString>& clipboard) {
        const RichTextPlaceholders::Expansion e =
            RichTextPlaceholders::expandingPlaceholders(rich, Placeholders::currentContext(m_clock.now(), clipboard));
        const PasteboardItem item = PasteboardWriter::pasteboardItem(
            e.rich.paragraphs, RichText::plainText(e.rich.paragraphs), m_store->pictures().pictureData(e.rich.pictures),
            QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        return ExpandedRichItem {item, e.cursorOffset, e.plainCursorOffset};
    };
    return expansion;
}

void Application::launch(LibraryPreread* preread)
{
    // Before any window or colour exists: the kit's accent becomes the application's purple.
    useApplicationAccent();
    // Every window, dialog and panel then carries the icon (_NET_WM_ICON), for title bars, task bars and Alt+Tab.
    QApplication::setWindowIcon(appIcon());
    UXKit::setScheduler(&m_scheduler);
    // The application lives in the tray: closing its last window never ends it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_preferences->applyAppearance();
    // "Follow the system" follows the desktop while the application runs, not only at start.
    if (m_platform.desktop)
        connect(m_platform.desktop, &DesktopSettings::changed, m_preferences.get(), &Preferences::applyAppearance);

    if (m_insideTest)
        return;

    if (m_expander)
        connect(m_store.get(), &SnippetStore::contentChanged, m_expander.get(), &Expander::reloadAbbreviations);
    // The tray, the hot keys and the windows come at once; a large library follows when it is read, and what is
    // typed before then does not expand.
    m_store->loadInBackground(true, preread);

    m_appPorts.startUpdates();
    m_appPorts.startInstallCount();
    if (m_statusItem)
        m_statusItem->install();
    m_appPorts.setUpHotKeys();

    m_clipboardHistory->start();

    refreshExpander();
    if (m_inputMethod && !m_inputMethod->start()) {
        if (m_expander)
            qCDebug(log::app) << "no input method framework yet: expansion runs through the key tap until one starts";
        else
            qCDebug(log::app) << "no input method framework yet: nothing expands until one starts";
    }
    if (m_inputMethodInsertion)
        m_inputMethodInsertion->connectIfConsented();
    if (m_statusItem) {
        m_statusItem->updateIcon();
        // From here on the icon follows the expander's changes.
        if (m_expander)
            connect(m_expander.get(), &Expander::isRunningChanged, m_statusItem.get(),
                    &StatusItemController::updateIcon);
        connect(m_gate.get(), &ExpansionGate::pausedUntilChanged, m_statusItem.get(),
                &StatusItemController::updateIcon);
        connect(m_route, &SessionRoute::changed, m_statusItem.get(), &StatusItemController::updateIcon);
    }

    startSettingsSync();

    // Nothing is polled: the library, the preferences and the permission announce their changes through their
    // signals, and a pause ends by its own timer.
    connect(&m_platform.accessibility, &Accessibility::trustChanged, this, &Application::permissionChanged);

    if (shouldShowWelcome())
        m_welcome->show();
}

void Application::permissionChanged()
{
    refreshExpander();
    if (m_statusItem)
        m_statusItem->updateIcon();
}

void Application::refreshExpander()
{
    if (m_expander)
        m_expander->refresh();
}

bool Application::shouldShowWelcome() const
{
    if (!m_defaults.boolValue(PermissionWindow::hasSeenWelcomeKey).value_or(false))
        return true;
    if (!m_preferences->expansionEnabled())
        return false;
    // Where no key tap can run, the guide's first step is the input source, not the permission.
    if (m_inputSource)
        return !m_inputSource->isChosen();
    return !m_route->offers().keyTap;
}

// Everything expansionStatus() is worked out from says when it changes; the switch is the page's own.
void Application::followExpansionStatus(QObject* context, const std::function<void()>& changed)
{
    if (m_expander)
        connect(m_expander.get(), &Expander::isRunningChanged, context, changed);
    connect(m_gate.get(), &ExpansionGate::pausedUntilChanged, context, changed);
    connect(m_route, &SessionRoute::changed, context, changed);
    if (m_platform.inputMethod)
        connect(m_platform.inputMethod, &InputMethodEngine::changed, context, changed);
}

ExpansionStatus Application::expansionStatus() const
{
    ExpansionFacts facts;
    facts.enabled = m_preferences->expansionEnabled();
    facts.paused = m_gate->isPaused();
    facts.route = m_route->answer();
    facts.keyTapRunning = m_expander && m_expander->isRunning();
    facts.inputMethodChosen = m_platform.inputMethod && m_platform.inputMethod->isChosen();
    facts.inputMethodListed = !m_platform.inputMethod || m_platform.inputMethod->isListed();
    return zv::expansionStatus(facts);
}

void Application::reopen()
{
    if (!hasVisibleWindows())
        m_ports.showLibrary();
}

bool Application::hasVisibleWindows()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        // Under an XEmbed tray the icon is a top-level widget of Qt's own; it is no window the user opened.
        return window->isVisible() && !qobject_cast<const QMenu*>(window) && window->windowType() != Qt::Popup &&
            window->windowType() != Qt::ToolTip && !window->inherits("QSystemTrayIconSys");
    });
}

void Application::startSettingsSync()
{
    m_sync->setAskAboutExistingSettings(m_appPorts.askAboutExistingSettings);
    m_sync->start(
        settings::syncApplicationId, appDisplayName(), makeSyncedSettings(m_defaults, &m_platform.layout), m_defaults,
        [this] { applySyncedSettings(*m_preferences, [this] { m_services->updates().reloadCheckAutomatically(); }); });
    // Another computer may have written while this one was in the background.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::applicationStateChanged, m_sync.get(), [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                m_sync->readFolder();
        });
}

} // namespace zv
