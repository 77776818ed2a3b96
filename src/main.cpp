// Lumeno Zivadari: the text expander's process entry.
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/DesktopPorts.h"
#include "app/Panels.h"
#include "app/Services.h"
#include "app/SessionBus.h"
#include "app/SingleInstance.h"
#include "clipboard/ClipboardHistory.h"
#include "core/Files.h"
#include "core/QtScheduler.h"
#include "core/SequentialWorker.h"
#include "core/Translations.h"
#include "expansion/ExpansionOverlay.h"
#include "library/LibraryPreread.h"
#include "platform/SessionType.h"
#include "platform/atspi/AccessibilityBus.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/gnome/GnomeInputSources.h"
#include "platform/ibus/IBusEngineEntries.h"
#include "platform/notifications/FreedesktopNotifications.h"
#include "platform/portal/PortalGlobalShortcuts.h"
#include "platform/tray/TrayStatusItem.h"
#include "platform/xdg/XdgApplicationCatalog.h"
#include "platform/xdg/XdgLoginItem.h"
#include "settings/SegmentedPickerAccessible.h"
#include "uikit/FocusProxyAccessible.h"
#include "uikit/ItemListAccessible.h"
#include "uikit/ScrollAreaAccessible.h"
#include "uikit/WindowAccessible.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QLocale>

#include <cstdio>
#include <functional>
#include <optional>

namespace {

// The options that answer and end at once, without a desktop session: an installation asks for them too.
std::optional<int> answerOption(const zv::CommandLine& command, int argc, char** argv)
{
    switch (command.action) {
    case zv::CommandLine::Action::Invalid:
        std::fprintf(stderr, "lumeno-zivadari: %s\nTry \"lumeno-zivadari --help\" for the options.\n",
                     qPrintable(command.error));
        return 2;
    case zv::CommandLine::Action::Help:
        std::fputs(qPrintable(zv::CommandLine::usage()), stdout);
        return 0;
    case zv::CommandLine::Action::Version:
        std::printf("Lumeno Zivadari %s\n", ZV_VERSION);
        return 0;
    case zv::CommandLine::Action::UpdateLoginItem: {
        const QCoreApplication core(argc, argv);
        zv::XdgLoginItem item(zv::XdgLoginItem::standardAutostartFolder(), QCoreApplication::applicationFilePath());
        if (const zv::Result<void> followed = item.followProgram(); !followed) {
            std::fprintf(stderr, "Lumeno Zivadari: %s\n", qPrintable(followed.error()));
            return 1;
        }
        return 0;
    }
    case zv::CommandLine::Action::IBusEngines: {
        // IBus asks for the engine's input sources when it reads the installed component file, with no display.
        const zv::GnomeInputSources sources;
        const QByteArray xml = zv::IBusEngineEntries::userEnginesXml(&sources);
        std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
        return 0;
    }
    case zv::CommandLine::Action::Start:
    case zv::CommandLine::Action::Search:
    case zv::CommandLine::Action::ClipboardHistory:
        break;
    }
    return std::nullopt;
}

// The arguments as the command line gave them, before Qt exists to decode them.
QStringList argumentsOf(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

zv::SingleInstance::Request instanceRequest(zv::CommandLine::Action action)
{
    switch (action) {
    case zv::CommandLine::Action::Search:
        return zv::SingleInstance::Request::Search;
    case zv::CommandLine::Action::ClipboardHistory:
        return zv::SingleInstance::Request::ClipboardHistory;
    default:
        return zv::SingleInstance::Request::Reopen;
    }
}

// Qt ends the process when it cannot reach a display; say why in words instead.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    const zv::CommandLine command = zv::CommandLine::parse(argumentsOf(argc, argv));
    if (const std::optional<int> answered = answerOption(command, argc, argv))
        return *answered;
    // A desktop's key bound to --search runs this at every press: the running copy is asked before the toolkit and
    // the display are set up, which only a copy that starts needs.
    if (command.action == zv::CommandLine::Action::Search ||
        command.action == zv::CommandLine::Action::ClipboardHistory) {
        const QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Lumeno Zivadari"));
        if (zv::SingleInstance().handOver(instanceRequest(command.action)))
            return 0;
    }
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Lumeno Zivadari needs a graphical desktop session (an X11 display); "
                     "none was found (DISPLAY is not set).\n");
        return 1;
    }
    // Before Qt or any library touches D-Bus: without a session bus, start none.
    zv::SessionBus::preventAutolaunch();
    // A large snippet file takes a while to read: a worker reads it while the toolkit, the platform layer and the
    // services are set up, and the store takes the result when the start-up loads the library.
    zv::LibraryPreread libraryPreread(zv::LibraryPreread::standardLibraryPath());
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumeno Zivadari"));
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("lumeno-zivadari"));
    zv::installTranslations(app);
    zv::ScrollAreaAccessible::install();
    zv::ItemListAccessible::install();
    zv::FocusProxyAccessible::install();
    zv::WindowAccessible::install();
    zv::SegmentedPickerAccessible::install();

    zv::SingleInstance instance;
    zv::Services::takeOver(instance, QCoreApplication::arguments());
    if (!instance.claim(instanceRequest(command.action))) {
        if (!instance.errorText().isEmpty()) {
            std::fprintf(stderr, "Lumeno Zivadari could not start: %s\n", qPrintable(instance.errorText()));
            return 1;
        }
        return 0; // the running copy was asked to show itself, or the panel
    }

    zv::Defaults defaults(std::make_unique<zv::FileDefaultsBackend>(zv::Defaults::standardPath()));
    zv::QtScheduler scheduler;
    zv::SystemClock clock;

    // In a Wayland session the X server is XWayland: expansion goes through the input method engine instead.
    zv::DesktopPlatform platform(scheduler, {}, zv::currentSessionType());
    if (!platform.display().failure().isEmpty())
        qWarning("Lumeno Zivadari: typing into other applications is not available: %s",
                 qPrintable(platform.display().failure()));
    // Effects follow the desktop's dark setting, like the other applications the text is inserted into.
    zv::ExpansionOverlay overlay(platform.queries(), scheduler, platform.compositor(), &platform.desktop(),
                                 &platform.windowFocus());

    zv::TrayStatusItem tray;
    zv::FreedesktopNotifications notifications(QStringLiteral("Lumeno Zivadari"), QStringLiteral("lumeno-zivadari"));
    zv::XdgLoginItem loginItem(zv::XdgLoginItem::standardAutostartFolder(), QCoreApplication::applicationFilePath());
    // An installed copy takes "Open at login" over from a build tree or an earlier place, so that the entry starts
    // the program that stays; a build tree's program leaves the entry alone.
    if (!loginItem.startsBuildTree()) {
        if (const zv::Result<void> followed = loginItem.followProgram(); !followed)
            qWarning("Lumeno Zivadari: %s", qPrintable(followed.error()));
    }

    const zv::XdgApplicationCatalog applications(zv::XdgApplicationCatalog::standardFolders(), QLocale().name());

    zv::Application::Ports ports;
    ports.showOverlay = std::bind_front(&zv::ExpansionOverlay::show, &overlay);
    ports.showOverlayAtCaret = std::bind_front(&zv::ExpansionOverlay::showAtCaret, &overlay);
    zv::addDesktopPorts(ports);
    ports.requestTrust = [] { zv::AccessibilityBus::enableToolkitAccessibility(); };
    zv::PlatformServices services = platform.services();
    services.statusItem = &tray;
    services.loginItem = &loginItem;
    services.applications = &applications;
    services.notifications = &notifications;
    // A Wayland desktop delivers no X11 key grab while a Wayland window has the keyboard: the panels' shortcuts
    // are bound by the desktop's portal, where it has one (Settings says what to bind where it has none).
    std::optional<zv::PortalGlobalShortcuts> portalShortcuts;
    if (services.waylandSession) {
        portalShortcuts.emplace(QDBusConnection::sessionBus(), &services.layout);
        services.globalShortcuts = &*portalShortcuts;
    }
    // Made before the application, so that it outlives what the application gave it.
    zv::SequentialWorker background;
    services.background = &background;
    zv::Application application({services, defaults, scheduler, clock, QCoreApplication::applicationPid(), false},
                                ports);
    QObject::connect(&instance, &zv::SingleInstance::reopenRequested, &application, &zv::Application::reopen);
    QObject::connect(&instance, &zv::SingleInstance::replacementReady, &application,
                     [&application] { application.services().selfUpdate().newProgramReady(); });
    // The panels open as on their hot keys: a desktop's own shortcut runs the command line (--search), which
    // reaches this copy here.
    QObject::connect(&instance, &zv::SingleInstance::searchRequested, &application, [&application] {
        if (zv::Panels* panels = application.panels())
            panels->toggleSearch();
    });
    QObject::connect(&instance, &zv::SingleInstance::clipboardHistoryRequested, &application, [&application] {
        if (zv::Panels* panels = application.panels())
            panels->toggleClipboardHistory();
    });
    application.launch(&libraryPreread);
    // Started for a panel: it opens once the program runs.
    if (command.action == zv::CommandLine::Action::Search)
        QMetaObject::invokeMethod(&instance, &zv::SingleInstance::searchRequested, Qt::QueuedConnection);
    if (command.action == zv::CommandLine::Action::ClipboardHistory)
        QMetaObject::invokeMethod(&instance, &zv::SingleInstance::clipboardHistoryRequested, Qt::QueuedConnection);
    return app.exec();
}
