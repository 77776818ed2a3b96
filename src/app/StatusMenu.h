#pragma once

#include "core/Date.h"
#include "platform/KeyCodes.h"
#include "preferences/KeyShortcut.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

namespace zv {

// What the menu of the tray icon can ask for; the controller maps each to the service that does it.
enum class StatusMenuAction {
    None,
    ShowUpdate,
    Search,
    CustomizeSearchShortcut,
    OpenLibrary,
    ClipboardHistory,
    PauseClipboard,
    ResumeClipboard,
    ClearClipboard,
    ShowPermission,
    PauseHour,
    PauseIndefinitely,
    Resume,
    OpenSettings,
    CheckForUpdates,
    SuggestFeature,
    About,
    Quit,
};

// One row of the tray menu, as data: the menu is built from a list of these every time it opens.
struct StatusMenuItem
{
    enum class Kind { Action, Separator, Submenu };

    Kind kind = Kind::Action;
    QString title;
    StatusMenuAction action = StatusMenuAction::None;
    bool enabled = true;
    std::optional<KeyShortcut> key;
    std::vector<StatusMenuItem> submenu;

    bool operator==(const StatusMenuItem&) const = default;
};

// Everything the tray menu depends on, read at the moment it opens.
struct StatusMenuState
{
    Date now;
    // The X11 server cannot be watched, so nothing expands until the user sets it up: the row that leads there.
    bool permissionNeeded = false;
    bool expansionEnabled = true;
    std::optional<Date> pausedUntil;
    std::optional<KeyShortcut> searchShortcut;
    // Another program (the window manager, often) holds the shortcut: pressing it does nothing here.
    bool searchShortcutTaken = false;
    bool clipboardHistoryEnabled = false;
    std::optional<KeyShortcut> clipboardShortcut;
    bool clipboardShortcutTaken = false;
    // No press of the combination reaches the program (a Wayland desktop without shortcuts for programs): the
    // rows show no key, since the user binds a command in the desktop's settings instead.
    bool searchShortcutUnreachable = false;
    bool clipboardShortcutUnreachable = false;
    bool clipboardPaused = false;
    bool hasHistory = false;
    std::optional<QString> updateVersion;
    bool isCheckingForUpdates = false;
    QString displayName;
};

class StatusMenu
{
    Q_DECLARE_TR_FUNCTIONS(StatusMenu)

public:
    static constexpr double pauseHourSeconds = 3600;

    // The rows for `state`, in menu order. The permission row wins over the paused state, and the paused state
    // over the pause submenu; a pause whose end has passed counts as none. A shortcut another program holds is
    // not shown as the row's key (it would do nothing); a taken search shortcut gets a row that says so and
    // leads to where it is changed.
    static std::vector<StatusMenuItem> items(const StatusMenuState& state);
    // "Expansion Paused", or "Expansion Paused Until " and the time in the locale's short form.
    static QString pausedLine(const Date& until, const QLocale& locale = QLocale());

private:
    static void addClipboardItems(std::vector<StatusMenuItem>& items, const StatusMenuState& state);
    static void addExpansionItems(std::vector<StatusMenuItem>& items, const StatusMenuState& state);
};

} // namespace zv
