#include "StatusItemController.h"

#include "AppInfo.h"

#include "clipboard/ClipboardHistory.h"
#include "core/Clock.h"
#include "expansion/ExpansionGate.h"
#include "panels/GlobalShortcutHotKeys.h"
#include "panels/SearchHotKey.h"
#include "platform/SessionRoute.h"
#include "platform/StatusItem.h"
#include "preferences/Preferences.h"

#include <QMenu>

namespace zv {

StatusItemController::StatusItemController(StatusItem& item, Deps sources, const ShellPorts& ports, Ports actions,
                                           QObject* parent)
    : QObject(parent)
    , m_item(item)
    , m_sources(sources)
    , m_ports(ports)
    , m_actions(std::move(actions))
{ }

void StatusItemController::install()
{
    if (!m_item.isShown())
        m_item.install(QStringLiteral("Zivadari"), appDisplayName(), [this](QMenu& menu) { rebuildMenu(menu); });
    updateIcon();
}

void StatusItemController::updateIcon()
{
    m_item.setDimmed(!m_actions.isExpanding());
}

StatusMenuState StatusItemController::currentState() const
{
    const Preferences& preferences = m_sources.preferences;
    StatusMenuState state;
    state.now = m_sources.clock.now();
    // Only the key tap of an X11 session waits for something the user grants; an input method is chosen instead.
    state.permissionNeeded =
        m_sources.route.asksKeyTapPermission() && m_sources.route.answer().reason == NoRouteReason::KeyTapUnavailable;
    state.expansionEnabled = preferences.expansionEnabled();
    state.pausedUntil = m_sources.gate.pausedUntil();
    state.searchShortcut = preferences.searchShortcut();
    state.searchShortcutTaken = m_sources.hotKey && m_sources.hotKey->hasConflict();
    state.clipboardHistoryEnabled = preferences.clipboardHistoryEnabled();
    state.clipboardShortcut = preferences.clipboardShortcut();
    state.clipboardShortcutTaken = m_sources.hotKey && m_sources.hotKey->clipboardHasConflict();
    if (m_sources.globalShortcuts) {
        state.searchShortcutUnreachable = !m_sources.globalShortcuts->reaches(GlobalShortcutHotKeys::searchId);
        state.clipboardShortcutUnreachable = !m_sources.globalShortcuts->reaches(GlobalShortcutHotKeys::clipboardId);
    }
    state.clipboardPaused = m_sources.clipboardHistory.isPaused();
    state.hasHistory = m_sources.clipboardHistory.hasHistory();
    state.updateVersion = m_ports.availableUpdateVersion();
    state.isCheckingForUpdates = m_ports.isCheckingForUpdates();
    state.displayName = appDisplayName();
    return state;
}

void StatusItemController::rebuildMenu(QMenu& menu)
{
    fill(
        menu, StatusMenu::items(currentState()), [this](StatusMenuAction action) { perform(action); },
        m_sources.layout);
}

void StatusItemController::perform(StatusMenuAction action)
{
    switch (action) {
    case StatusMenuAction::None:
        break;
    case StatusMenuAction::ShowUpdate:
        // The announcement may have gone while the menu was open.
        if (m_ports.availableUpdateVersion())
            m_ports.showUpdateAlert();
        break;
    case StatusMenuAction::Search:
        if (m_ports.showSearchPanel)
            m_ports.showSearchPanel();
        break;
    case StatusMenuAction::CustomizeSearchShortcut:
        m_ports.showSettings(SettingsSection::General);
        break;
    case StatusMenuAction::OpenLibrary:
        m_ports.showLibrary();
        break;
    case StatusMenuAction::ClipboardHistory:
        if (m_ports.showClipboardPanel)
            m_ports.showClipboardPanel();
        break;
    case StatusMenuAction::PauseClipboard:
        m_sources.clipboardHistory.setPaused(true);
        break;
    case StatusMenuAction::ResumeClipboard:
        m_sources.clipboardHistory.setPaused(false);
        break;
    case StatusMenuAction::ClearClipboard:
        m_sources.clipboardHistory.clear();
        break;
    case StatusMenuAction::ShowPermission:
        m_actions.showPermission();
        break;
    case StatusMenuAction::PauseHour:
        pause(StatusMenu::pauseHourSeconds, false);
        break;
    case StatusMenuAction::PauseIndefinitely:
        pause(0, true);
        break;
    case StatusMenuAction::Resume:
        m_sources.gate.resume();
        updateIcon();
        break;
    case StatusMenuAction::OpenSettings:
        m_ports.showSettings(std::nullopt);
        break;
    case StatusMenuAction::CheckForUpdates:
        m_ports.checkForUpdates();
        break;
    case StatusMenuAction::SuggestFeature:
        m_ports.openIdeasPage();
        break;
    case StatusMenuAction::About:
        m_actions.showAbout();
        break;
    case StatusMenuAction::Quit:
        m_actions.quit();
        break;
    }
}

void StatusItemController::pause(double seconds, bool indefinitely)
{
    m_sources.gate.pause(seconds, indefinitely);
    updateIcon();
}

void StatusItemController::fill(QMenu& menu, const std::vector<StatusMenuItem>& items,
                                const std::function<void(StatusMenuAction)>& perform, const KeyboardLayout* layout)
{
    for (const StatusMenuItem& item : items) {
        switch (item.kind) {
        case StatusMenuItem::Kind::Separator:
            menu.addSeparator();
            break;
        case StatusMenuItem::Kind::Submenu: {
            QMenu* submenu = menu.addMenu(item.title);
            submenu->setEnabled(item.enabled);
            fill(*submenu, item.submenu, perform, layout);
            break;
        }
        case StatusMenuItem::Kind::Action: {
            // A global hot key is shown after a tab, where menus show keys, without becoming the action's own
            // shortcut: the hot key does its work whether the menu is open or not.
            QAction* action =
                menu.addAction(item.key ? item.title + QLatin1Char('\t') + item.key->text(layout) : item.title);
            action->setEnabled(item.enabled);
            if (item.action != StatusMenuAction::None)
                QObject::connect(action, &QAction::triggered, &menu,
                                 [perform, chosen = item.action] { perform(chosen); });
            break;
        }
        }
    }
}

} // namespace zv
