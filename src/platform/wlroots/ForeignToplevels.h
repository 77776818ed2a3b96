#pragma once

#include "ToplevelList.h"

#include <QObject>

#include <memory>
#include <optional>

namespace zv {

// Which application has the keyboard on a wlroots compositor (sway and its kin): a Wayland client of its own that
// follows the compositor's window list through wlr-foreign-toplevel-management. GNOME and KDE do not offer that
// protocol to applications; there isAvailable() is false. Events are read on the main thread.
class ForeignToplevels final : public QObject
{
    Q_OBJECT
public:
    // Connects to $WAYLAND_DISPLAY; nothing is followed when there is none or the compositor lacks the protocol.
    explicit ForeignToplevels(QObject* parent = nullptr);
    ~ForeignToplevels() override;

    bool isAvailable() const;
    // The application id of the toplevel that has the keyboard.
    std::optional<QString> activeAppId() const { return m_list.activeAppId(); }

Q_SIGNALS:
    // Another toplevel, or another application id, has the keyboard.
    void activeChanged();

private:
    struct Connection;
    void readEvents();
    void toplevelDone();

    ToplevelList m_list;
    std::optional<QString> m_lastActive;
    std::unique_ptr<Connection> m_connection;
};

} // namespace zv
