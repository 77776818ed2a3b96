#include "StatusMenu.h"

#include "expansion/ExpansionGate.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace zv {

namespace {

StatusMenuItem action(const QString& title, StatusMenuAction action, bool enabled = true,
                      std::optional<KeyShortcut> key = std::nullopt)
{
    return StatusMenuItem {StatusMenuItem::Kind::Action, title, action, enabled, key, {}};
}

// The key shown beside a row: none while another program holds it or the desktop passes no press of it on, since
// pressing it would not reach us.
std::optional<KeyShortcut> workingKey(const std::optional<KeyShortcut>& shortcut, bool taken, bool unreachable)
{
    return taken || unreachable ? std::nullopt : shortcut;
}

StatusMenuItem separator()
{
    return StatusMenuItem {StatusMenuItem::Kind::Separator, {}, StatusMenuAction::None, true, std::nullopt, {}};
}

// The locale's short time style without seconds: some locales (C among them) keep seconds in it, and a pause ends on
// the scale of minutes.
QString shortTime(const QTime& time, const QLocale& locale)
{
    static const QRegularExpression seconds(QStringLiteral("[:.]ss?"));
    return locale.toString(time, locale.timeFormat(QLocale::ShortFormat).remove(seconds));
}

} // namespace

std::vector<StatusMenuItem> StatusMenu::items(const StatusMenuState& state)
{
    std::vector<StatusMenuItem> items;
    if (state.updateVersion) {
        //: Tray menu, first row while a newer version is announced
        items.push_back(
            action(tr("Update Available: Zivadari %1…").arg(*state.updateVersion), StatusMenuAction::ShowUpdate));
        items.push_back(separator());
    }
    //: Tray menu, application menu
    items.push_back(
        action(tr("Search Zivadari…"), StatusMenuAction::Search, true,
               workingKey(state.searchShortcut, state.searchShortcutTaken, state.searchShortcutUnreachable)));
    if (state.searchShortcut && state.searchShortcutTaken)
        //: Tray menu, below "Search Zivadari…" while another program holds its shortcut; opens the General settings
        items.push_back(action(tr("Search Shortcut Is Taken: Customize…"), StatusMenuAction::CustomizeSearchShortcut));
    //: Tray menu
    items.push_back(action(tr("Open Zivadari…"), StatusMenuAction::OpenLibrary));
    if (state.clipboardHistoryEnabled)
        addClipboardItems(items, state);
    items.push_back(separator());
    addExpansionItems(items, state);
    items.push_back(separator());
    //: Tray menu and application menu
    items.push_back(action(tr("Settings…"), StatusMenuAction::OpenSettings));
    //: Tray menu and application menu
    items.push_back(action(tr("Check for Updates…"), StatusMenuAction::CheckForUpdates, !state.isCheckingForUpdates));
    //: Tray menu and application menu
    items.push_back(action(tr("Suggest a Feature…"), StatusMenuAction::SuggestFeature));
    //: Tray menu and application menu
    items.push_back(action(tr("About Zivadari"), StatusMenuAction::About));
    items.push_back(separator());
    //: Tray menu, last row; the value is the application's name
    items.push_back(action(tr("Quit %1").arg(state.displayName), StatusMenuAction::Quit));
    return items;
}

void StatusMenu::addClipboardItems(std::vector<StatusMenuItem>& items, const StatusMenuState& state)
{
    items.push_back(separator());
    //: Tray menu and application menu
    items.push_back(
        action(tr("Clipboard History…"), StatusMenuAction::ClipboardHistory, true,
               workingKey(state.clipboardShortcut, state.clipboardShortcutTaken, state.clipboardShortcutUnreachable)));
    if (state.clipboardPaused)
        //: Tray menu
        items.push_back(action(tr("Resume Clipboard History"), StatusMenuAction::ResumeClipboard));
    else
        //: Tray menu
        items.push_back(action(tr("Pause Clipboard History"), StatusMenuAction::PauseClipboard));
    //: Tray menu; removes every unpinned clipboard item
    items.push_back(action(tr("Clear History"), StatusMenuAction::ClearClipboard, state.hasHistory));
}

void StatusMenu::addExpansionItems(std::vector<StatusMenuItem>& items, const StatusMenuState& state)
{
    if (state.permissionNeeded && state.expansionEnabled) {
        //: Tray menu, shown while typing into other applications is not possible
        items.push_back(action(tr("Allow Accessibility to Expand…"), StatusMenuAction::ShowPermission));
        return;
    }
    if (state.pausedUntil && *state.pausedUntil > state.now) {
        items.push_back(action(pausedLine(*state.pausedUntil), StatusMenuAction::None, false));
        //: Tray menu
        items.push_back(action(tr("Resume Expansion"), StatusMenuAction::Resume));
        return;
    }
    //: Tray menu, a submenu
    StatusMenuItem pause = action(tr("Pause Expansion"), StatusMenuAction::None, state.expansionEnabled);
    pause.kind = StatusMenuItem::Kind::Submenu;
    //: Tray menu, Pause Expansion submenu
    pause.submenu.push_back(action(tr("For 1 Hour"), StatusMenuAction::PauseHour));
    //: Tray menu, Pause Expansion submenu
    pause.submenu.push_back(action(tr("Until Turned Back On"), StatusMenuAction::PauseIndefinitely));
    items.push_back(pause);
}

QString StatusMenu::pausedLine(const Date& until, const QLocale& locale)
{
    if (until == ExpansionGate::distantFuture())
        //: Tray menu, a disabled status line
        return tr("Expansion Paused");
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(qint64(until.seconds * 1000)).toLocalTime();
    //: Tray menu, a disabled status line; the value is a time of day
    return tr("Expansion Paused Until %1").arg(shortTime(local.time(), locale));
}

} // namespace zv
