#pragma once

#include "uikit/UXGroup.h"

namespace zv {

class Clock;
class FolderPathLabel;
class SwitchBinding;
class SyncSettingsSwitch;
class UXButton;
class UXLabel;
class UXRow;
class UXToggleRow;

// The "Sync Settings" group of the General page: the switch, and while it is on the folder with "Choose…" and
// the status line with "Sync Now". Showing the group brings the switch in line and reads the folder (which does
// nothing while the sync is off).
class SyncSettingsGroup : public UXGroup
{
    Q_OBJECT
public:
    SyncSettingsGroup(SyncSettingsSwitch& control, const Clock& clock, QWidget* parent = nullptr);

    // The status line's text for the sync's status now.
    QString statusText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showState();
    void showStatus();

    SyncSettingsSwitch& m_control;
    const Clock& m_clock;
    UXToggleRow* m_toggle;
    SwitchBinding* m_binding;
    UXRow* m_folderRow;
    FolderPathLabel* m_path;
    UXButton* m_choose;
    QWidget* m_statusRow;
    UXLabel* m_status;
    UXButton* m_syncNow;
};

} // namespace zv
