#pragma once

#include "platform/DesktopSettings.h"

namespace zv {

class PortalDesktopSettings;
class X11XSettings;

// The desktop's wishes on an X11 session: the settings portal where it states a colour scheme (GNOME, KDE), else
// the theme that the XSETTINGS manager announces (a default Xfce, MATE or Cinnamon session runs no portal, or one
// that answers "no preference" while its theme is Adwaita-dark). Both are followed as they change.
class X11DesktopSettings final : public DesktopSettings
{
    Q_OBJECT
public:
    X11DesktopSettings(const PortalDesktopSettings& portal, const X11XSettings& xsettings, QObject* parent = nullptr);

    bool prefersDark() const override;
    bool reduceMotion() const override;

private:
    void recheck();

    const PortalDesktopSettings& m_portal;
    const X11XSettings& m_xsettings;
    bool m_dark = false;
    bool m_reduce = false;
};

} // namespace zv
