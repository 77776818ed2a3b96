#include "platform/x11platform/X11Platform.h"

#include "platform/atspi/AccessibilityBus.h"

#include <QGuiApplication>

namespace zv {

X11Platform::X11Platform(Scheduler& scheduler, const QString& displayName)
    : m_display(displayName)
    , m_tap(m_display, m_layout, scheduler)
    , m_poster(m_display, m_layout, scheduler)
    , m_accessibility(m_display, [this] { return m_queries.isPasswordFocused(); })
    , m_pasteboard(QGuiApplication::clipboard())
{ }

bool X11Platform::enableToolkitAccessibility()
{
    return AccessibilityBus::enableToolkitAccessibility();
}

PlatformServices X11Platform::services()
{
    return {m_tap,           m_poster, m_layout,    m_pasteboard, m_workspace,
            m_accessibility, m_sound,  &m_keychain, &m_crypto,    &m_desktop};
}

} // namespace zv
