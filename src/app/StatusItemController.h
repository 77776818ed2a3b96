#pragma once

#include "ShellPorts.h"
#include "StatusMenu.h"

#include <QObject>

#include <functional>
#include <vector>

class QMenu;

namespace zv {

class ClipboardHistory;
class Clock;
class ExpansionGate;
class GlobalShortcuts;
class KeyboardLayout;
class Preferences;
class SearchHotKey;
class SessionRoute;
class StatusItem;

// Owns the tray icon: installs it, dims it while nothing expands, and builds its menu from the current state each
// time it opens. It observes nothing; whoever changes what the icon shows calls updateIcon.
class StatusItemController : public QObject
{
    Q_OBJECT
public:
    // What the menu opens that belongs to the shell itself. Each required.
    struct Ports
    {
        std::function<void()> showPermission;
        std::function<void()> showAbout;
        std::function<void()> quit;
        // Whether abbreviations expand now, through whichever route the session types.
        std::function<bool()> isExpanding;
    };

    struct Deps
    {
        ExpansionGate& gate;
        const Preferences& preferences;
        ClipboardHistory& clipboardHistory;
        const SessionRoute& route;
        const Clock& clock;
        const KeyboardLayout* layout = nullptr;
        // Which global shortcuts another program holds; none: all are taken as working.
        const SearchHotKey* hotKey = nullptr;
        // Where the desktop binds the panels' shortcuts (Wayland); none: the hot keys are grabbed (X11).
        const GlobalShortcuts* globalShortcuts = nullptr;
    };

    StatusItemController(StatusItem& item, Deps sources, const ShellPorts& ports, Ports actions,
                         QObject* parent = nullptr);

    void install();
    // Normal only while abbreviations expand: the route serves the session and no pause is in force.
    void updateIcon();

    StatusMenuState currentState() const;
    void perform(StatusMenuAction action);
    void pause(double seconds, bool indefinitely);

    // Fills `menu` with `items`; a chosen row calls `perform` with its action.
    static void fill(QMenu& menu, const std::vector<StatusMenuItem>& items,
                     const std::function<void(StatusMenuAction)>& perform, const KeyboardLayout* layout);

private:
    void rebuildMenu(QMenu& menu);

    StatusItem& m_item;
    Deps m_sources;
    const ShellPorts& m_ports;
    Ports m_actions;
};

} // namespace zv
