// Lumeno Zivadari: the text expander's process entry.
#include "app/Appearance.h"
#include "app/Application.h"
#include "app/SessionBus.h"
#include "app/SingleInstance.h"
#include "clipboard/ClipboardHistory.h"
#include "core/Files.h"
#include "core/QtScheduler.h"
#include "expansion/ExpansionOverlay.h"
#include "platform/atspi/AccessibilityBus.h"
#include "platform/atspi/AtspiQueries.h"
#include "platform/openssl/OpenSslCrypto.h"
#include "platform/portal/PortalDesktopSettings.h"
#include "platform/secret/SecretKeychain.h"
#include "platform/x11/CanberraSound.h"
#include "platform/x11/ClipboardPasteboard.h"
#include "platform/x11/X11Accessibility.h"
#include "platform/x11/X11Compositor.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11HotKeys.h"
#include "platform/x11/X11KeyEventTap.h"
#include "platform/x11/X11KeyPoster.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/X11WindowFocus.h"
#include "platform/x11/X11Workspace.h"

#include <QApplication>
#include <QClipboard>

#include <cstdio>
#include <functional>

namespace {

// Qt ends the process when it cannot reach a display; say why in words instead.
bool hasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "Lumeno Zivadari needs a graphical desktop session (an X11 display); "
                     "none was found (DISPLAY is not set).\n");
        return 1;
    }
    // Before Qt or any library touches D-Bus: without a session bus, start none.
    zv::SessionBus::preventAutolaunch();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumeno Zivadari"));
    QApplication::setApplicationVersion(QStringLiteral(ZV_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("lumeno-zivadari"));
    QApplication::setQuitOnLastWindowClosed(false);

    zv::SingleInstance instance;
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

    zv::X11Display display;
    if (!display.failure().isEmpty())
        qWarning("Lumeno Zivadari: typing into other applications is not available: %s", qPrintable(display.failure()));
    zv::X11KeyboardLayout layout(display);
    zv::X11KeyEventTap tap(display, layout, scheduler);
    zv::X11KeyPoster poster(display, layout, scheduler);
    zv::X11Workspace workspace(display);
    zv::X11HotKeys hotKeys;
    zv::X11WindowFocus windowFocus(display);
    zv::AccessibilityBus::enableToolkitAccessibility();
    zv::AtspiQueries queries;
    zv::X11Accessibility accessibility(display, [&queries] { return queries.isPasswordFocused(); });
    zv::ClipboardPasteboard pasteboard(QGuiApplication::clipboard());
    zv::CanberraSound sound;
    zv::SecretKeychain keychain;
    zv::OpenSslCrypto crypto;
    zv::PortalDesktopSettings desktop;
    zv::X11Compositor compositor;
    // Effects follow the desktop's dark setting, like the other applications the text is inserted into.
    zv::ExpansionOverlay overlay(queries, scheduler, compositor, [&desktop] { return desktop.prefersDark(); });

    zv::Application::Hooks hooks;
    hooks.applyAppearance = [&desktop](zv::Preferences::Appearance appearance) {
        zv::applyAppearance(appearance, desktop.prefersDark());
    };
    hooks.reduceMotion = [&desktop] { return desktop.reduceMotion(); };
    hooks.showOverlay = std::bind_front(&zv::ExpansionOverlay::show, &overlay);
    zv::Application application({tap, poster, layout, pasteboard, workspace, accessibility, sound, &keychain, &crypto,
                                 &hotKeys, &windowFocus, &queries},
                                defaults, scheduler, clock, QCoreApplication::applicationPid(), hooks);
    // A copy is recorded when the desktop reports it, not only at the next poll.
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &application,
                     [&application] { application.clipboardHistory().pasteboardChanged(); });
    // "Follow the system" follows the desktop while the application runs, not only at start.
    QObject::connect(&desktop, &zv::PortalDesktopSettings::changed, &application,
                     [&application] { application.preferences().applyAppearance(); });
    application.launch();
    return app.exec();
}
