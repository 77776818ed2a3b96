// Lumeno Zivadari: the text expander's process entry.
#include "app/Application.h"
#include "app/DesktopPorts.h"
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
#include "platform/gnome/GnomeInputSources.h"
#include "platform/ibus/IBusEngineEntries.h"
#include "platform/tray/TrayStatusItem.h"
#include "platform/x11platform/X11Platform.h"
#include "platform/xdg/XdgApplicationCatalog.h"
#include "platform/xdg/XdgLoginItem.h"
#include "settings/SegmentedPickerAccessible.h"
#include "uikit/ScrollAreaAccessible.h"
#include "uikit/WindowAccessible.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>

namespace {

const char* const usage =
    "Usage: lumeno-zivadari [option]\n"
    "Lumeno Zivadari, a text expander: type an abbreviation in any application and it turns\n"
    "into the snippet's text. Without an option it starts in the tray, or shows the copy that\n"
    "runs already.\n"
    "\n"
    "Options:\n"
    "  -h, --help               show this help and exit\n"
    "  -v, --version            show the version and exit\n"
    "      --update-login-item  point an existing \"Open at login\" entry at this program and exit\n";

// The options that answer and end at once, without a desktop session: an installation asks for them too.
std::optional<int> answerOption(int argc, char** argv)
{
    if (argc != 2)
        return std::nullopt;
    const char* option = argv[1];
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(option, "--version") == 0 || std::strcmp(option, "-v") == 0) {
        std::printf("Lumeno Zivadari %s\n", ZV_VERSION);
        return 0;
    }
    if (std::strcmp(option, "--update-login-item") == 0) {
        const QCoreApplication core(argc, argv);
        zv::XdgLoginItem item(zv::XdgLoginItem::standardAutostartFolder(), QCoreApplication::applicationFilePath());
        if (const zv::Result<void> followed = item.followProgram(); !followed) {
            std::fprintf(stderr, "Lumeno Zivadari: %s\n", qPrintable(followed.error()));
            return 1;
        }
        return 0;
    }
    return std::nullopt;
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
    // IBus asks for the engine's input sources when it reads the installed component file, with no display.
    if (argc == 2 && std::strcmp(argv[1], "--ibus-engines") == 0) {
        const zv::GnomeInputSources sources;
        const QByteArray xml = zv::IBusEngineEntries::userEnginesXml(&sources);
        std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
        return 0;
    }
    if (const std::optional<int> answered = answerOption(argc, argv))
        return *answered;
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
    zv::WindowAccessible::install();
    zv::SegmentedPickerAccessible::install();

    zv::SingleInstance instance;
    zv::Services::takeOver(instance, QCoreApplication::arguments());
    if (!instance.claim()) {
        if (!instance.errorText().isEmpty()) {
            std::fprintf(stderr, "Lumeno Zivadari could not start: %s\n", qPrintable(instance.errorText()));
            return 1;
        }
        return 0; // the running copy was asked to show itself
    }

    zv::Defaults defaults(std::make_unique<zv::FileDefaultsBackend>(zv::Defaults::standardPath()));
    zv::QtScheduler scheduler;
    zv::SystemClock clock;

    // In a Wayland session the X server is XWayland: expansion goes through the input method engine instead.
    zv::X11Platform platform(scheduler, {}, zv::currentSessionType());
    if (!platform.display().failure().isEmpty())
        qWarning("Lumeno Zivadari: typing into other applications is not available: %s",
                 qPrintable(platform.display().failure()));
    // Effects follow the desktop's dark setting, like the other applications the text is inserted into.
    zv::ExpansionOverlay overlay(platform.queries(), scheduler, platform.compositor(), &platform.desktop(),
                                 &platform.windowFocus());

    zv::TrayStatusItem tray;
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
    zv::addDesktopPorts(ports);
    ports.requestTrust = [] { zv::AccessibilityBus::enableToolkitAccessibility(); };
    zv::PlatformServices services = platform.services();
    services.statusItem = &tray;
    services.loginItem = &loginItem;
    services.applications = &applications;
    // Made before the application, so that it outlives what the application gave it.
    zv::SequentialWorker background;
    services.background = &background;
    zv::Application application({services, defaults, scheduler, clock, QCoreApplication::applicationPid(), false},
                                ports);
    QObject::connect(&instance, &zv::SingleInstance::reopenRequested, &application, &zv::Application::reopen);
    QObject::connect(&instance, &zv::SingleInstance::replacementReady, &application,
                     [&application] { application.services().selfUpdate().newProgramReady(); });
    application.launch(&libraryPreread);
    return app.exec();
}
