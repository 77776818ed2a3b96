#include "StatusItemController.h"

#include "AppInfo.h"

#include "clipboard/ClipboardHistory.h"
#include "core/Clock.h"
#include "expansion/Expander.h"
#include "platform/Accessibility.h"
#include "platform/KeyCodes.h"
#include "platform/StatusItem.h"
#include "preferences/Preferences.h"

#include <QHash>
#include <QMenu>

namespace zv {

namespace {

// Qt's names for the keys that KeyShortcut shows as symbols; the menu draws them in the desktop's own way.
QString menuKeyName(quint32 keyCode, const KeyboardLayout* layout)
{
    static const QHash<quint32, QString> named {
        {keys::Return, QStringLiteral("Return")},  {keys::Tab, QStringLiteral("Tab")},
        {keys::Space, QStringLiteral("Space")},    {keys::Delete, QStringLiteral("Backspace")},
        {keys::Escape, QStringLiteral("Esc")},     {keys::ForwardDelete, QStringLiteral("Del")},
        {keys::Home, QStringLiteral("Home")},      {keys::End, QStringLiteral("End")},
        {keys::PageUp, QStringLiteral("PgUp")},    {keys::PageDown, QStringLiteral("PgDown")},
        {keys::LeftArrow, QStringLiteral("Left")}, {keys::RightArrow, QStringLiteral("Right")},
        {keys::UpArrow, QStringLiteral("Up")},     {keys::DownArrow, QStringLiteral("Down")},
    };
    if (const auto it = named.find(keyCode); it != named.end())
        return *it;
    if (KeyShortcut::functionKeyCodes().contains(keyCode))
        return KeyShortcut::keyName(keyCode, layout);
    if (const auto character = KeyShortcut::layoutCharacter(keyCode, layout))
        return character->toUpper();
    // The menu's own keys, also before a keyboard layout is known.
    if (keyCode == keys::Q)
        return QStringLiteral("Q");
    if (keyCode == keys::Comma)
        return QStringLiteral(",");
    return {};
}

} // namespace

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
    bool dimmed = true;
    if (m_sources.expander.isRunning()) {
        const std::optional<Date> until = m_sources.expander.pausedUntil();
        dimmed = until && *until > m_sources.clock.now();
    }
    m_item.setDimmed(dimmed);
}

StatusMenuState StatusItemController::currentState() const
{
    const Preferences& preferences = m_sources.preferences;
    StatusMenuState state;
    state.now = m_sources.clock.now();
    state.trusted = m_sources.accessibility.isTrusted();
    state.expansionEnabled = preferences.expansionEnabled();
    state.pausedUntil = m_sources.expander.pausedUntil();
    state.searchShortcut = preferences.searchShortcut();
    state.clipboardHistoryEnabled = preferences.clipboardHistoryEnabled();
    state.clipboardShortcut = preferences.clipboardShortcut();
    state.clipboardPaused = m_sources.clipboardHistory.isPaused();
    state.hasHistory = m_sources.clipboardHistory.hasHistory();
    state.updateVersion = ShellPorts::call(m_ports.availableUpdateVersion);
    state.isCheckingForUpdates = ShellPorts::call(m_ports.isCheckingForUpdates);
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
        if (ShellPorts::call(m_ports.availableUpdateVersion))
            ShellPorts::call(m_ports.showUpdateAlert);
        break;
    case StatusMenuAction::Search:
        ShellPorts::call(m_ports.showSearchPanel);
        break;
    case StatusMenuAction::OpenLibrary:
        ShellPorts::call(m_ports.showLibrary);
        break;
    case StatusMenuAction::ClipboardHistory:
        ShellPorts::call(m_ports.showClipboardPanel);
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
        ShellPorts::call(m_actions.showPermission);
        break;
    case StatusMenuAction::PauseHour:
        pause(StatusMenu::pauseHourSeconds, false);
        break;
    case StatusMenuAction::PauseIndefinitely:
        pause(0, true);
        break;
    case StatusMenuAction::Resume:
        m_sources.expander.resume();
        updateIcon();
        break;
    case StatusMenuAction::OpenSettings:
        ShellPorts::call(m_ports.showSettings, std::nullopt);
        break;
    case StatusMenuAction::CheckForUpdates:
        ShellPorts::call(m_ports.checkForUpdates);
        break;
    case StatusMenuAction::SuggestFeature:
        ShellPorts::call(m_ports.openIdeasPage);
        break;
    case StatusMenuAction::About:
        ShellPorts::call(m_actions.showAbout);
        break;
    case StatusMenuAction::Quit:
        ShellPorts::call(m_actions.quit);
        break;
    }
}

void StatusItemController::pause(double seconds, bool indefinitely)
{
    m_sources.expander.pause(seconds, indefinitely);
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
            QAction* action = menu.addAction(item.title);
            action->setEnabled(item.enabled);
            if (item.key) {
                action->setShortcut(keySequence(*item.key, layout));
                // Shown as a hint; the keys themselves belong to the hot keys and the windows.
                action->setShortcutContext(Qt::WidgetShortcut);
            }
            if (item.action != StatusMenuAction::None)
                QObject::connect(action, &QAction::triggered, &menu,
                                 [perform, chosen = item.action] { perform(chosen); });
            break;
        }
        }
    }
}

QKeySequence StatusItemController::keySequence(const KeyShortcut& shortcut, const KeyboardLayout* layout)
{
    QString text;
    if (shortcut.modifiers & KeyShortcut::command)
        text += QStringLiteral("Ctrl+");
    if (shortcut.modifiers & KeyShortcut::control)
        text += QStringLiteral("Meta+");
    if (shortcut.modifiers & KeyShortcut::option)
        text += QStringLiteral("Alt+");
    if (shortcut.modifiers & KeyShortcut::shift)
        text += QStringLiteral("Shift+");
    return QKeySequence::fromString(text + menuKeyName(shortcut.keyCode, layout), QKeySequence::PortableText);
}

} // namespace zv
