#pragma once

#include <QString>

namespace zv {

class Accessibility;
class BackgroundQueue;
class AccessibilityQueries;
class ApplicationCatalog;
class Compositor;
class Crypto;
class DesktopNotifications;
class DesktopSettings;
class FileChooser;
class GlobalShortcuts;
class HttpTransport;
class HotKeys;
class InputMethodEngine;
class InputSources;
class KeyEventTap;
class KeyPoster;
class KeyboardHold;
class KeyboardLayout;
class Keychain;
class LoginItem;
class MachineId;
class Pasteboard;
class RemoteKeyboard;
class Scheduler;
class SessionRoute;
class Sound;
class StatusItem;
class WindowFocus;
class Workspace;

// What the application needs of the desktop; src/main.cpp hands in the X11 implementations, tests the doubles.
// A service that changes under the application (the clipboard, the front application, the permission, the
// desktop's settings) says so with a Qt signal: whoever follows it connects with itself as the context, and the
// connection ends with whichever of the two goes first.
struct PlatformServices
{
    KeyEventTap& tap;
    KeyPoster& poster;
    const KeyboardLayout& layout;
    Pasteboard& pasteboard;
    Workspace& workspace;
    const Accessibility& accessibility;
    Sound& sound;
    // The vendor site's exchanges: HTTP, and the waits of their loops on a clock that keeps counting while the
    // computer sleeps.
    HttpTransport& transport;
    Scheduler& continuous;
    // The clipboard history's key and cipher; without them the history never has a store.
    Keychain* keychain = nullptr;
    Crypto* crypto = nullptr;
    // The desktop's look and motion; without it the application keeps its own look and animates.
    DesktopSettings* desktop = nullptr;
    // The tray icon; without one the application runs without it.
    StatusItem* statusItem = nullptr;
    // Whether the program starts at login; without one the welcome guide's switch is off and disabled.
    LoginItem* loginItem = nullptr;
    // The global shortcuts and the floating panels; without hot keys there are no panels.
    HotKeys* hotKeys = nullptr;
    // Shortcuts the desktop binds for the program (a Wayland desktop's portal); with them the panels' shortcuts
    // go there instead of to the hot keys.
    GlobalShortcuts* globalShortcuts = nullptr;
    WindowFocus* windowFocus = nullptr;
    // The desktop's file chooser; without it, and where it does not answer, the program shows its own.
    FileChooser* fileChooser = nullptr;
    AccessibilityQueries* queries = nullptr;
    // The installed applications, for the Expansion settings' list of excluded ones.
    const ApplicationCatalog* applications = nullptr;
    // The computer's id behind the installation number; without it a stored random number serves.
    const MachineId* machineId = nullptr;
    // Where work on large data runs off the main thread (the clipboard history's copies); without it, at once.
    BackgroundQueue* background = nullptr;
    // Holds what the user types while an insertion is under way; without it the keys go on at once.
    KeyboardHold* keyboardHold = nullptr;
    // The desktop's input method framework, through which expansion also reaches fields the key tap cannot see
    // (Wayland); without it expansion runs through the tap alone.
    InputMethodEngine* inputMethod = nullptr;
    // How this session types (the key tap, IBus or the compositor's input method); without it the application
    // works it out from the session type, the permission and the input method above.
    SessionRoute* route = nullptr;
    // The keyboard the desktop lends for pressing the paste keys where no program may post keys (Wayland); without it
    // formatted text from the panels goes in as plain text there.
    RemoteKeyboard* remoteKeyboard = nullptr;
    // The clipboard shows other applications' copies only while a window of this program is active (a Wayland
    // desktop without data control, to a program on the toolkit's Wayland platform).
    bool clipboardNeedsFocus = false;
    // The desktop's list of input sources, where the welcome guide adds the engine (GNOME); without it the guide
    // says what to do.
    InputSources* inputSources = nullptr;
    // A Wayland session: no program may read or type keys into other applications there, and expansion reaches
    // the fields only through the input method, which the user chooses as the input source.
    bool waylandSession = false;
    // The program's own windows appear where it puts them: X11 windows do (XWayland's too), a Wayland
    // compositor places its clients' windows itself.
    bool placesWindows = true;
    // A Wayland session whose compositor tells no client which window has the keyboard (GNOME, KDE): the
    // application in front is known only for X11 windows.
    bool frontApplicationX11Only = false;
    // XDG_CURRENT_DESKTOP ("GNOME", "KDE", "sway" ...), for saying where the input source is chosen.
    QString currentDesktop = {};
    // The desktop's notifications; without them what they would tell is told in an alert or not at all.
    DesktopNotifications* notifications = nullptr;
    // The compositing manager, without which the insertion effects are drawn without translucency; without it
    // one counts as running.
    const Compositor* compositor = nullptr;
};

} // namespace zv
