#include "SyncSettingsGroup.h"

#include "FolderPathLabel.h"
#include "SwitchBinding.h"
#include "SyncSettingsSwitch.h"

#include "core/Clock.h"
#include "preferences/SettingsSync.h"
#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXTrailingRow.h"

#include <QCoreApplication>
#include <QLocale>

namespace zv {

namespace {

// The folder's path and its button, side by side.
QWidget* folderControl(QWidget* path, QWidget* choose)
{
    auto* row = new UXTrailingRow(8);
    row->addControl(path, Qt::AlignVCenter);
    row->addControl(choose, Qt::AlignVCenter);
    return row;
}

// The status at the leading side, the button at the free row's trailing edge.
QWidget* statusLine(QWidget* status, QWidget* syncNow)
{
    auto* row = new UXTrailingRow(8);
    row->addContent(status, Qt::AlignVCenter);
    row->addControl(syncNow, Qt::AlignVCenter);
    row->setSpanning();
    return row;
}

} // namespace

SyncSettingsGroup::SyncSettingsGroup(SyncSettingsSwitch& control, const Clock& clock, QWidget* parent)
    //: Settings › General: the group title
    : UXGroup(tr("Sync Settings"), parent)
    , m_control(control)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("syncSettingsGroup"));
    //: Settings › General › Sync Settings: the switch
    m_toggle = add(new UXToggleRow(tr("Keep settings in a folder")));
    m_toggle->setObjectName(QStringLiteral("syncSwitchRow"));
    m_binding = new SwitchBinding(
        m_toggle->toggle(), [this] { return m_control.isOn(); }, [this](bool on) { m_control.setIsOn(on); });

    m_path = new FolderPathLabel;
    m_path->setObjectName(QStringLiteral("syncFolderPath"));
    //: Settings › General › Sync Settings: chooses another folder
    m_choose = new UXButton(tr("Choose…"));
    m_choose->setObjectName(QStringLiteral("syncChooseFolder"));
    connect(m_choose, &QAbstractButton::clicked, this, [this] {
        SettingsSync& sync = m_control.sync();
        m_control.chooseFolder([&sync](const QString& folder) { sync.enable(folder); });
    });
    //: Settings › General › Sync Settings: the row of the chosen folder
    m_folderRow = add(new UXRow(tr("Folder"), std::nullopt, folderControl(m_path, m_choose)));
    m_folderRow->setObjectName(QStringLiteral("syncFolderRow"));

    m_status = new UXLabel({}, 13, QFont::Normal, &UXColors::secondaryText);
    m_status->setObjectName(QStringLiteral("syncStatus"));
    //: Settings › General › Sync Settings: reads and writes the folder now
    m_syncNow = new UXButton(tr("Sync Now"));
    m_syncNow->setObjectName(QStringLiteral("syncNow"));
    m_syncNow->setFont(UXFont::system(13));
    connect(m_syncNow, &QAbstractButton::clicked, this, [this] { m_control.sync().syncNow(); });
    m_statusRow = add(new UXFreeRow(statusLine(m_status, m_syncNow)));
    m_statusRow->setObjectName(QStringLiteral("syncStatusRow"));

    //: Settings › General › Sync Settings: the footer
    addFooterText(tr("Use a folder you keep in step, such as Nextcloud, Syncthing, Dropbox or a network share, to use "
                     "the same settings on your other computers. The newest change wins."));

    connect(&m_control, &SyncSettingsSwitch::isOnChanged, this, &SyncSettingsGroup::showState);
    connect(&m_control.sync(), &SettingsSync::folderChanged, this, &SyncSettingsGroup::showState);
    connect(&m_control.sync(), &SettingsSync::statusChanged, this, &SyncSettingsGroup::showStatus);
    showState();
}

void SyncSettingsGroup::showEvent(QShowEvent* event)
{
    UXGroup::showEvent(event);
    m_control.refresh();
    m_control.sync().readFolder();
    showStatus();
}

void SyncSettingsGroup::showState()
{
    m_binding->show();
    const bool on = m_control.isOn();
    m_folderRow->setVisible(on);
    m_statusRow->setVisible(on);
    m_path->setPath(m_control.sync().folder().value_or(QString()));
    showStatus();
}

void SyncSettingsGroup::showStatus()
{
    const bool unreadable = m_control.sync().status().kind == SettingsSync::Status::Kind::Unreadable;
    m_status->setColorRole(unreadable ? &UXColors::destructive : &UXColors::secondaryText);
    m_status->setText(statusText());
}

QString SyncSettingsGroup::statusText() const
{
    return SettingsSync::statusText(m_control.sync().status(), m_clock.now(), QLocale().name());
}

} // namespace zv
