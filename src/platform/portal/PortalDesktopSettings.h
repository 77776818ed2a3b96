#pragma once

#include "platform/DesktopSettings.h"

#include <QDBusVariant>

#include <optional>

namespace zv {

// Reads the freedesktop settings portal ("color-scheme", and the desktop's animation switch) once at start and
// follows its change signal, so that asking is free afterwards. Without a portal both answers are false.
class PortalDesktopSettings final : public DesktopSettings
{
    Q_OBJECT
public:
    explicit PortalDesktopSettings(QObject* parent = nullptr);

    bool prefersDark() const override { return m_prefersDark; }
    // The portal's colour scheme where it states one: dark (true) or light (false); nothing without a portal or
    // with "no preference", the answer of a session that leaves it to the theme.
    std::optional<bool> colorSchemeDark() const { return m_colorScheme; }
    bool reduceMotion() const override { return m_reduceMotion; }

    // What a portal value means for us; public for tests.
    static bool colorSchemeIsDark(const QVariant& value);
    static std::optional<bool> statedColorScheme(const QVariant& value);
    static bool animationsDisabled(const QVariant& value);

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    bool apply(const QString& group, const QString& key, const QVariant& value);

    bool m_prefersDark = false;
    std::optional<bool> m_colorScheme;
    bool m_reduceMotion = false;
};

} // namespace zv
