#pragma once

#include "SettingsServices.h"

#include "uikit/UXPage.h"

namespace zv {

class FolderPathLabel;
class SegmentedPicker;
class ShortcutRecorder;
class SwitchBinding;
class SyncSettingsGroup;
class SyncSettingsSwitch;
class UXButton;
class UXRow;
class UXToggleRow;

// The General section: appearance, opening at login, the settings sync, the search shortcut, the folder of
// zivadari.json, the welcome guide and help, and the groups of the review, the updates and the installation
// count. It keeps no setting of its own: each control reads and writes the shared object it shows.
class GeneralPage : public UXPage
{
    Q_OBJECT
public:
    GeneralPage(const SettingsServices& services, const SettingsShell& shell, SyncSettingsSwitch& syncSwitch,
                QWidget* parent = nullptr);

    // The "Open at login" switch shows the login item's state again.
    void refreshLaunchAtLogin();
    // The user turned "Open at login" to `on`.
    void launchAtLoginChanged(bool on);
    // The snippet folder switch's setter: off goes back to the default folder, on asks for a folder after the
    // click has been handled.
    void setUsesCustomFolder(bool on);
    void chooseSnippetsFolder();
    void showSnippetsFileInFileManager();

    SegmentedPicker* appearancePicker() const { return m_appearance; }
    UXToggleRow* loginRow() const { return m_login; }
    SyncSettingsGroup* syncGroup() const { return m_sync; }
    ShortcutRecorder* recorder() const { return m_recorder; }
    UXToggleRow* customFolderRow() const { return m_customFolder; }
    UXRow* folderRow() const { return m_folderRow; }
    FolderPathLabel* folderPath() const { return m_folderPath; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addAppearanceGroup();
    void addShortcutGroup();
    void addFolderGroup();
    void addLearningGroup();
    void addServiceGroup(const std::function<QWidget*()>& make);
    void showFolder();

    SettingsServices m_services;
    SettingsShell m_shell;
    SegmentedPicker* m_appearance = nullptr;
    UXToggleRow* m_login = nullptr;
    SwitchBinding* m_loginBinding = nullptr;
    SyncSettingsGroup* m_sync = nullptr;
    ShortcutRecorder* m_recorder = nullptr;
    UXToggleRow* m_customFolder = nullptr;
    SwitchBinding* m_customFolderBinding = nullptr;
    UXRow* m_folderRow = nullptr;
    FolderPathLabel* m_folderPath = nullptr;
};

} // namespace zv
