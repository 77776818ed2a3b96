#include "platform/desktop/X11DesktopSettings.h"

#include "platform/portal/PortalDesktopSettings.h"
#include "platform/x11/X11XSettings.h"

namespace zv {

X11DesktopSettings::X11DesktopSettings(const PortalDesktopSettings& portal, const X11XSettings& xsettings,
                                       QObject* parent)
    : DesktopSettings(parent)
    , m_portal(portal)
    , m_xsettings(xsettings)
    , m_dark(prefersDark())
    , m_reduce(reduceMotion())
{
    connect(&portal, &DesktopSettings::changed, this, &X11DesktopSettings::recheck);
    connect(&xsettings, &X11XSettings::changed, this, &X11DesktopSettings::recheck);
}

bool X11DesktopSettings::prefersDark() const
{
    return m_portal.colorSchemeDark().value_or(m_xsettings.prefersDark());
}

bool X11DesktopSettings::reduceMotion() const
{
    return m_portal.reduceMotion();
}

void X11DesktopSettings::recheck()
{
    const bool dark = prefersDark();
    const bool reduce = reduceMotion();
    if (dark == m_dark && reduce == m_reduce)
        return;
    m_dark = dark;
    m_reduce = reduce;
    Q_EMIT changed();
}

} // namespace zv
