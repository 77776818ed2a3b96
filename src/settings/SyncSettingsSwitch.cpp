#include "SyncSettingsSwitch.h"

#include "core/Scheduler.h"
#include "preferences/SettingsSync.h"
#include "uikit/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>

namespace zv {

SyncSettingsSwitch::SyncSettingsSwitch(SettingsSync& sync, Scheduler& scheduler, Chooser chooser, QObject* parent)
    : QObject(parent)
    , m_sync(sync)
    , m_scheduler(scheduler)
    , m_chooser(std::move(chooser))
    , m_isOn(sync.isActive())
{ }

void SyncSettingsSwitch::setIsOn(bool on)
{
    const bool active = m_sync.isActive();
    if (on && !active) {
        chooseFolder([this](const QString& folder) { m_sync.enable(folder); });
        return;
    }
    if (!on && active)
        m_sync.turnOff();
    setOn(m_sync.isActive());
}

void SyncSettingsSwitch::chooseFolder(std::function<void(const QString& folder)> completion)
{
    if (m_isChoosing)
        return;
    setChoosing(true);
    setOn(m_sync.isActive());
    const std::optional<QString> start = startDirectory(m_sync.folder());
    // The chooser runs after the switch's own click handling has returned.
    m_scheduler.after(0, [this, start, completion = std::move(completion)] {
        m_chooser(start, m_window.data(),
                  [this, completion](const std::optional<QString>& folder) { finishChoosing(folder, completion); });
    });
}

void SyncSettingsSwitch::finishChoosing(const std::optional<QString>& folder,
                                        const std::function<void(const QString&)>& completion)
{
    setChoosing(false);
    if (folder && completion)
        completion(*folder);
    setOn(m_sync.isActive());
}

void SyncSettingsSwitch::refresh()
{
    if (!m_isChoosing)
        setOn(m_sync.isActive());
}

std::optional<QString> SyncSettingsSwitch::startDirectory(const std::optional<QString>& folder)
{
    if (!folder || !QFileInfo(*folder).isDir())
        return std::nullopt;
    return folder;
}

SyncSettingsSwitch::Chooser SyncSettingsSwitch::defaultChooser(Dialogs& dialogs, Scheduler& scheduler)
{
    return [&dialogs, &scheduler](const std::optional<QString>& start, QWidget* window, Completion done) {
        // A window that is hidden, or already shows a dialog, gets none on top: the dialog is application-modal.
        QWidget* parent = window && window->isVisible() && !QApplication::activeModalWidget() ? window : nullptr;
        FolderRequest request;
        //: Settings › General › Sync Settings: the folder dialog's window title
        request.title = QCoreApplication::translate("SyncSettings", "Choose a Folder for Settings");
        //: Settings › General › Sync Settings: the button of the folder dialog
        request.prompt = QCoreApplication::translate("SyncSettings", "Use This Folder");
        //: Settings › General › Sync Settings: the message of the folder dialog
        request.message = QCoreApplication::translate(
            "SyncSettings",
            "Choose a folder you keep in step, such as Nextcloud, Syncthing, Dropbox or a network share. The settings "
            "go into its Lumeno Settings folder.");
        request.startDirectory = start;
        const std::optional<QString> chosen = dialogs.chooseFolder(parent, request);
        scheduler.after(0, [done = std::move(done), chosen] { done(chosen); });
    };
}

void SyncSettingsSwitch::setOn(bool on)
{
    if (on == m_isOn)
        return;
    m_isOn = on;
    Q_EMIT isOnChanged();
}

void SyncSettingsSwitch::setChoosing(bool choosing)
{
    if (choosing == m_isChoosing)
        return;
    m_isChoosing = choosing;
    Q_EMIT isChoosingChanged();
}

} // namespace zv
