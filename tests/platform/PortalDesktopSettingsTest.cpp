#include "platform/portal/PortalDesktopSettings.h"

#include <QDBusVariant>
#include <gtest/gtest.h>

using namespace zv;

TEST(PortalDesktopSettings, ReadsThePortalsValues)
{
    struct Case
    {
        const char* what;
        QVariant value;
        bool dark;
        bool noAnimations;
    } cases[] = {
        {"prefer dark", QVariant(1u), true, false},
        {"prefer light", QVariant(2u), false, false},
        {"no preference", QVariant(0u), false, false},
        {"wrapped twice", QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(1u)))), true, false},
        {"animations off", QVariant(false), false, true},
        {"animations on", QVariant(true), false, false},
        {"missing", QVariant(), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortalDesktopSettings::colorSchemeIsDark(c.value), c.dark) << c.what;
        EXPECT_EQ(PortalDesktopSettings::animationsDisabled(c.value), c.noAnimations) << c.what;
    }
}

// Only a stated dark or light counts as the portal's answer: "no preference" leaves it to the desktop's theme.
TEST(PortalDesktopSettings, StatesAColourSchemeOnlyForDarkOrLight)
{
    EXPECT_EQ(PortalDesktopSettings::statedColorScheme(QVariant(1u)), true);
    EXPECT_EQ(PortalDesktopSettings::statedColorScheme(QVariant(2u)), false);
    EXPECT_EQ(PortalDesktopSettings::statedColorScheme(QVariant(0u)), std::nullopt);
    EXPECT_EQ(PortalDesktopSettings::statedColorScheme(QVariant()), std::nullopt);
    EXPECT_EQ(PortalDesktopSettings::statedColorScheme(QVariant::fromValue(QDBusVariant(QVariant(1u)))), true);
}

TEST(PortalDesktopSettings, WithoutAPortalNothingIsAsked)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    const PortalDesktopSettings settings;
    EXPECT_FALSE(settings.prefersDark());
    EXPECT_FALSE(settings.reduceMotion());
    EXPECT_EQ(settings.colorSchemeDark(), std::nullopt);
}
