#pragma once

#include "uikit/UXPage.h"

#include <functional>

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
    };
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
    UXToggleRow* m_customFolder = nullptr;
    SwitchBinding* m_customFolderBinding = nullptr;
    UXRow* m_folderRow = nullptr;
    FolderPathLabel* m_folderPath = nullptr;
};

} // namespace zv
