#pragma once

#include "platform/Workspace.h"

#include <QHash>

#include <functional>

namespace zv {

class ForeignToplevels;

// The application in front in a Wayland session. On a wlroots compositor the window list of
// wlr-foreign-toplevel-management names the focused window's application id, for native Wayland and XWayland
// windows alike. Where the compositor does not offer it (GNOME, KDE) only `x11` can say, and it sees X11 windows
// alone: a native Wayland window in front is then an unknown application.
class WaylandWorkspace final : public Workspace
{
    Q_OBJECT
public:
    // The desktop entry's window class for an application id ("gnome-text-editor" for "org.gnome.TextEditor"),
    // empty when no entry has that id; the excluded applications are chosen by their entries' classes.
    using ClassOfAppId = std::function<QString(const QString& appId)>;

    WaylandWorkspace(ForeignToplevels& toplevels, Workspace& x11, QString ownAppId, qint64 ownPid,
                     ClassOfAppId classOf = {}, QObject* parent = nullptr);

    // Whether the application in front is known for native Wayland windows too.
    bool knowsWaylandWindows() const;

    std::optional<RunningApplication> frontApplication() const override;
    void revealFile(const QString& path) override;

    // A toplevel's application: this process for its own application id (Wayland tells no process ids).
    static RunningApplication applicationOf(const QString& appId, const QString& className, const QString& ownAppId,
                                            qint64 ownPid);

private:
    QString classOf(const QString& appId) const;

    ForeignToplevels& m_toplevels;
    Workspace& m_x11;
    QString m_ownAppId;
    qint64 m_ownPid;
    ClassOfAppId m_classOf;
    mutable QHash<QString, QString> m_classes;
};

} // namespace zv
