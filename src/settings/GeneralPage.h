#pragma once

#include "platform/GlobalShortcuts.h"
#include "uikit/UXPage.h"

#include <functional>
#include <optional>

namespace zv {

class Clock;
class Dialogs;
class FolderPathLabel;
class KeyboardLayout;
class LoginItem;
class Preferences;
class Scheduler;
class SearchHotKey;
class SegmentedPicker;
class ShortcutRecorder;
class SnippetStore;
class Sound;
class SwitchBinding;
class SyncSettingsSwitch;
class UXButton;
class UXLabel;
class UXRow;
class UXToggleRow;
class Workspace;

// The General section: appearance, opening at login, the settings sync, the search shortcut, the folder of
// zivadari.json, the welcome guide and help, and the groups of the review, the updates and the installation
// count. It keeps no setting of its own: each control reads and writes the shared object it shows.
class GeneralPage : public UXPage
{
    Q_OBJECT
public:
    struct Deps
    {
        Preferences& preferences;
        SnippetStore& store;
        SyncSettingsSwitch& syncSwitch;
        Dialogs& dialogs;
        Workspace& workspace;
        Scheduler& scheduler;
        const Clock& clock;
        Sound& sound;
        // Without one the "Open at login" switch is off and disabled.
        LoginItem* loginItem = nullptr;
        // Without hot keys there is no shortcut to record.
        SearchHotKey* hotKey = nullptr;
        const KeyboardLayout* layout = nullptr;
        // Where the desktop binds the panels' shortcuts (a Wayland desktop's portal); none: X11 hot keys.
        GlobalShortcuts* globalShortcuts = nullptr;
        // The commands to bind in the desktop's own keyboard settings ("lumeno-zivadari --search").
        QString searchCommand = {};
        QString clipboardCommand = {};
    };
    // What the page says about the desktop and the panels' shortcuts, under the search shortcut; empty: nothing.
    struct DesktopShortcut
    {
        // None: X11 hot keys, where only a combination another program holds needs the command.
        std::optional<GlobalShortcuts::State> portal;
        QList<GlobalShortcuts::Binding> bindings;
        bool taken = false; // the X11 hot key is held by another program
        QString searchCommand;
        QString clipboardCommand;
    };
    static QString desktopShortcutText(const DesktopShortcut& facts);
    // The shell's windows and the groups of the services above the settings.
    struct Ports
    {
        std::function<void()> showWelcome;
        std::function<void()> showHelp;
        // Tells the user that a change failed (the login item).
        std::function<void(const QString& error)> showError;
        std::function<QWidget*()> makeReviewSection;
        std::function<QWidget*()> makeUpdateSection;
        std::function<QWidget*()> makeInstallCountSection;
    };

    GeneralPage(Deps deps, Ports ports, QWidget* parent = nullptr);

    // The "Open at login" switch shows the login item's state again.
    void refreshLaunchAtLogin();
    // The user turned "Open at login" to `on`.
    void launchAtLoginChanged(bool on);
    // The snippet folder switch's setter: off goes back to the default folder, on asks for a folder after the
    // click has been handled.
    void setUsesCustomFolder(bool on);
    void chooseSnippetsFolder();
    void showSnippetsFileInFileManager();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addAppearanceGroup();
    void addShortcutGroup();
    void showShortcutConflict();
    void showDesktopShortcut();
    void addFolderGroup();
    void addLearningGroup();
    void addServiceGroup(const std::function<QWidget*()>& make);
    void showFolder();

    Deps m_deps;
    Ports m_ports;
    SegmentedPicker* m_appearance = nullptr;
    UXToggleRow* m_login = nullptr;
    SwitchBinding* m_loginBinding = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    UXLabel* m_shortcutTaken = nullptr;
    UXLabel* m_desktopShortcut = nullptr;
    UXToggleRow* m_customFolder = nullptr;
    SwitchBinding* m_customFolderBinding = nullptr;
    UXRow* m_folderRow = nullptr;
    FolderPathLabel* m_folderPath = nullptr;
};

} // namespace zv
