#include "platform/desktop/DesktopPlatform.h"

#include "platform/atspi/AccessibilityBus.h"
#include "platform/xdg/XdgApplicationCatalog.h"

#include <QCoreApplication>

#include <QGuiApplication>

namespace zv {

namespace {

IBusInputMethod::Config inputMethodConfig(const InputSources& sources)
{
    IBusInputMethod::Config config;
    config.entries = IBusEngineEntries::entries(IBusEngineEntries::baseName, IBusEngineEntries::displayName,
                                                IBusEngineEntries::userLayouts(&sources), XkbLayoutCatalog::system());
    return config;
}

// The window class of the installed entry whose desktop id is `appId`, as the excluded applications name it.
QString entryClassOf(const QString& appId)
{
    const XdgApplicationCatalog catalog(XdgApplicationCatalog::standardFolders(), QString());
    for (const InstalledApplication& application : catalog.applications()) {
        if (application.desktopId.compare(appId, Qt::CaseInsensitive) == 0)
            return application.identifier;
    }
    return {};
}

} // namespace

DesktopPlatform::DesktopPlatform(Scheduler& scheduler, const QString& displayName, SessionType session)
    : m_session(session)
    , m_display(displayName)
    , m_tap(m_display, m_layout, scheduler)
    , m_poster(m_display, m_layout, scheduler)
    , m_accessibility(
          m_display, session, [this] { return m_queries.isPasswordFocused(); },
          [this] { m_queries.checkPasswordFieldAgain(); })
    , m_pasteboard(QGuiApplication::clipboard())
    , m_dataControl(session == SessionType::Wayland ? DataControlPasteboard::connect(&m_dataControlProblem) : nullptr)
    , m_inputMethod(inputMethodConfig(m_inputSources))
    , m_inputMethodChoice(m_inputMethod, session == SessionType::Wayland ? &m_compositorInputMethod : nullptr)
{
    m_tap.skipPresses([this](int xKeyCode, unsigned state) { return m_hotKeys.isHotKeyPress(xKeyCode, state); });
    m_poster.setFrontProcess([this] {
        const std::optional<RunningApplication> front = m_workspace.frontApplication();
        return front ? front->pid : 0;
    });
    if (session == SessionType::Wayland) {
        m_toplevels = std::make_unique<ForeignToplevels>();
        m_waylandWorkspace =
            std::make_unique<WaylandWorkspace>(*m_toplevels, m_workspace, QGuiApplication::desktopFileName(),
                                               QCoreApplication::applicationPid(), entryClassOf);
    }
    if (session == SessionType::Wayland && !m_dataControl)
        qInfo("Lumeno Zivadari: the clipboard is followed through the toolkit's: %s", qPrintable(m_dataControlProblem));
}

bool DesktopPlatform::enableToolkitAccessibility()
{
    return AccessibilityBus::enableToolkitAccessibility();
}

Pasteboard& DesktopPlatform::generalPasteboard()
{
    if (m_dataControl)
        return *m_dataControl;
    return m_pasteboard;
}

PlatformServices DesktopPlatform::services()
{
    Workspace& workspace = m_waylandWorkspace ? static_cast<Workspace&>(*m_waylandWorkspace) : m_workspace;
    PlatformServices services {m_tap,           m_poster, m_layout,    generalPasteboard(), workspace,
                               m_accessibility, m_sound,  m_transport, m_continuous};
    services.keychain = &m_keychain;
    services.crypto = &m_crypto;
    services.desktop = &m_desktop;
    services.compositor = &m_compositor;
    services.hotKeys = &m_hotKeys;
    services.windowFocus = &m_windowFocus;
    services.fileChooser = &m_fileChooser;
    services.queries = &m_queries;
    services.machineId = &m_machineId;
    if (m_keyboardHold.isAvailable())
        services.keyboardHold = &m_keyboardHold;
    services.inputMethod = &m_inputMethodChoice;
    services.route = &m_route;
    services.inputSources = &m_inputSources;
    services.waylandSession = m_session == SessionType::Wayland;
    services.placesWindows = QGuiApplication::platformName() != QLatin1String("wayland");
    services.frontApplicationX11Only = m_waylandWorkspace && !m_waylandWorkspace->knowsWaylandWindows();
    if (services.waylandSession)
        services.remoteKeyboard = &m_remoteKeyboard;
    // Under the X11 platform plugin the toolkit's clipboard is XWayland's, which sees every copy.
    services.clipboardNeedsFocus =
        services.waylandSession && !m_dataControl && QGuiApplication::platformName() == QLatin1String("wayland");
    services.currentDesktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return services;
}

} // namespace zv
