#include "platform/x11/XSettings.h"

#include "support/XSettingsBytes.h"

#include <gtest/gtest.h>

using namespace zv;
using zv::test::xsettingsBytes;

// The list as Xfce's manager publishes it, in both byte orders, with a colour among the numbers and texts.
TEST(XSettings, ReadsNumbersAndTextsInEitherByteOrder)
{
    const std::vector<std::pair<QString, QVariant>> settings {
        {"Net/ThemeName", QStringLiteral("Adwaita-dark")},
        {"Gtk/CursorThemeSize", 24},
        {"Gtk/ColorPalette", QVariant()},
        {"Xft/DPI", -1},
        {"Net/IconThemeName", QStringLiteral("élémentaire")},
    };
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MSB first" : "LSB first");
        const std::optional<xsettings::Values> values = xsettings::parse(xsettingsBytes(settings, bigEndian));
        ASSERT_TRUE(values);
        EXPECT_EQ(values->size(), 4);
        EXPECT_EQ(values->value("Net/ThemeName"), QStringLiteral("Adwaita-dark"));
        EXPECT_EQ(values->value("Gtk/CursorThemeSize"), 24);
        EXPECT_EQ(values->value("Xft/DPI"), -1);
        EXPECT_EQ(values->value("Net/IconThemeName"), QStringLiteral("élémentaire"));
    }
}

// Damaged bytes read as no settings at all, never as part of them.
TEST(XSettings, DamagedListsAreNone)
{
    const QByteArray whole = xsettingsBytes({{"Net/ThemeName", QStringLiteral("Adwaita-dark")}, {"A/B", 1}});
    ASSERT_TRUE(xsettings::parse(whole));
    for (qsizetype cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(xsettings::parse(whole.left(cut))) << "cut at " << cut;
    QByteArray badOrder = whole;
    badOrder[0] = 7;
    EXPECT_FALSE(xsettings::parse(badOrder));
    QByteArray badType = whole;
    badType[12] = 9; // the first setting's type
    EXPECT_FALSE(xsettings::parse(badType));
}

TEST(XSettings, DarkAsGtkDecidesIt)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<QString, QVariant>> settings;
        bool dark;
    };
    const Case cases[] = {
        {"Adwaita-dark", {{"Net/ThemeName", QStringLiteral("Adwaita-dark")}}, true},
        {"Greybird-dark", {{"Net/ThemeName", QStringLiteral("Greybird-dark")}}, true},
        {"dark variant", {{"Net/ThemeName", QStringLiteral("Adwaita:dark")}}, true},
        {"upper case", {{"Net/ThemeName", QStringLiteral("Mint-Y-Dark")}}, true},
        {"Adwaita", {{"Net/ThemeName", QStringLiteral("Adwaita")}}, false},
        {"dark in the middle", {{"Net/ThemeName", QStringLiteral("Darkish-blue")}}, false},
        {"prefer dark", {{"Net/ThemeName", QStringLiteral("Adwaita")}, {"Gtk/ApplicationPreferDarkTheme", 1}}, true},
        {"prefer dark off", {{"Gtk/ApplicationPreferDarkTheme", 0}}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<xsettings::Values> values = xsettings::parse(xsettingsBytes(c.settings));
        ASSERT_TRUE(values);
        EXPECT_EQ(xsettings::prefersDark(*values), c.dark);
    }
}
