#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace zv {

// The desktop's notifications (the bubbles a notification server shows, and keeps in its list): for what the user
// should learn about while working elsewhere, where a modal alert would interrupt and silence would hide it.
class DesktopNotifications : public QObject
{
    Q_OBJECT
public:
    struct Notice
    {
        QString summary;
        QString body; // plain text
        // The label of what a click on the notification does (activated then says so); empty: nothing.
        QString clickLabel = {};

        bool operator==(const Notice&) const = default;
    };

    // Shows `notice` in place of the notification `replaces` when that is still shown (0: a new one). `shown` gets
    // the id the desktop gave it, or 0 when nothing was shown (no notification server on the bus); it is called
    // later, on the main thread, or never when this object goes first.
    virtual void show(const Notice& notice, quint32 replaces, std::function<void(quint32 id)> shown) = 0;

Q_SIGNALS:
    // The user clicked the notification `id`, which had a click label.
    void activated(quint32 id);
};

} // namespace zv
