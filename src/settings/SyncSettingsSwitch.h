#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zv {

class Dialogs;
class Scheduler;
class SettingsSync;

// What the "Keep settings in a folder" switch shows and does. It shows whether the sync is active, not what was
// last clicked: turning it on opens the folder chooser and only a chosen folder (and an answered question about
// settings already there) turns the sync on.
class SyncSettingsSwitch : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<QString>& folder)>;
    // Asks for a folder, starting at `start`, on `window` when there is one; calls the completion exactly once.
    using Chooser = std::function<void(const std::optional<QString>& start, QWidget* window, Completion done)>;

    SyncSettingsSwitch(SettingsSync& sync, Scheduler& scheduler, Chooser chooser, QObject* parent = nullptr);

    // The desktop's folder dialog: on the window while it is visible and shows no other dialog, else
    // application-modal; its answer is handed on on a later turn of the event loop, never from inside it.
    static Chooser defaultChooser(Dialogs& dialogs, Scheduler& scheduler);

    bool isOn() const { return m_isOn; }
    bool isChoosing() const { return m_isChoosing; }
    SettingsSync& sync() const { return m_sync; }

    // The settings window that a chooser opens on; held weakly.
    void setWindow(QWidget* window) { m_window = window; }
    QWidget* window() const { return m_window; }

    // The switch's setter.
    void setIsOn(bool on);
    // Opens the chooser once (a second request while it is open is dropped) and hands a chosen folder on.
    void chooseFolder(std::function<void(const QString& folder)> completion);
    // Brings the switch in line with the sync, unless a choice is under way.
    void refresh();
    // `folder` when it names an existing directory.
    static std::optional<QString> startDirectory(const std::optional<QString>& folder);

Q_SIGNALS:
    void isOnChanged();
    void isChoosingChanged();

private:
    void finishChoosing(const std::optional<QString>& folder, const std::function<void(const QString&)>& completion);
    void setOn(bool on);
    void setChoosing(bool choosing);

    SettingsSync& m_sync;
    Scheduler& m_scheduler;
    Chooser m_chooser;
    QPointer<QWidget> m_window;
    bool m_isOn = false;
    bool m_isChoosing = false;
};

} // namespace zv
