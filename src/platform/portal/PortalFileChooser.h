#pragma once

#include "platform/FileChooser.h"

#include <QDBusConnection>

namespace zv {

// The desktop's file chooser through the FileChooser portal (org.freedesktop.portal.FileChooser) on the session
// bus: OpenFile or SaveFile, then the answer that the portal's request object sends as its Response signal. The
// portal runs where a desktop has one (GNOME, KDE, and wherever xdg-desktop-portal-gtk is installed); without it
// the program keeps its own dialog.
class PortalFileChooser final : public FileChooser
{
public:
    // The longest wait for the portal to take the request (not for the user, who takes as long as they like).
    static constexpr int CallTimeoutMs = 5000;

    explicit PortalFileChooser(QDBusConnection bus = QDBusConnection::sessionBus());

    bool isAvailable() override;
    FileChooserAnswer choose(const FileChoice& choice, const QString& parentWindow) override;

    // Qt's name filters ("JSON (*.json)", "Pictures (*.png *.jpg)") as the portal's filters: a(sa(us)).
    static QVariant portalFilters(const QStringList& nameFilters);

private:
    QDBusConnection m_bus;
};

} // namespace zv
