#include "PortalDesktopSettings.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

namespace zv {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");
constexpr int readTimeoutMs = 500; // a missing portal must not hold up the start

// Portal values arrive wrapped in one or two variants depending on the call.
QVariant unwrapped(QVariant value)
{
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent)
    : DesktopSettings(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusInterface settings(service, path, interface, bus);
    if (!settings.isValid())
        return;
    settings.setTimeout(readTimeoutMs);
    for (const auto& [group, key] :
         {std::pair {appearanceGroup, colorSchemeKey}, std::pair {interfaceGroup, animationsKey}}) {
        const QDBusReply<QDBusVariant> reply = settings.call(QStringLiteral("Read"), group, key);
        if (reply.isValid())
            apply(group, key, reply.value().variant());
    }
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
}

bool PortalDesktopSettings::colorSchemeIsDark(const QVariant& value)
{
    // The portal sends an unsigned number: 0 no preference, 1 prefer dark, 2 prefer light.
    const QVariant v = unwrapped(value);
    const int type = v.metaType().id();
    return (type == QMetaType::UInt || type == QMetaType::Int) && v.toUInt() == 1;
}

std::optional<bool> PortalDesktopSettings::statedColorScheme(const QVariant& value)
{
    const QVariant v = unwrapped(value);
    const int type = v.metaType().id();
    if (type != QMetaType::UInt && type != QMetaType::Int)
        return std::nullopt;
    switch (v.toUInt()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

bool PortalDesktopSettings::animationsDisabled(const QVariant& value)
{
    const QVariant v = unwrapped(value);
    return v.metaType().id() == QMetaType::Bool && !v.toBool();
}

void PortalDesktopSettings::settingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (!apply(group, key, value.variant()))
        return;
    Q_EMIT changed();
}

bool PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& value)
{
    const bool dark = m_prefersDark;
    const bool reduce = m_reduceMotion;
    const std::optional<bool> scheme = m_colorScheme;
    if (group == appearanceGroup && key == colorSchemeKey) {
        m_prefersDark = colorSchemeIsDark(value);
        m_colorScheme = statedColorScheme(value);
    } else if (group == interfaceGroup && key == animationsKey)
        m_reduceMotion = animationsDisabled(value);
    return dark != m_prefersDark || reduce != m_reduceMotion || scheme != m_colorScheme;
}

} // namespace zv
