#include "KitFixture.h"

#include "uikit/UXTheme.h"

#include <QApplication>
#include <QSignalSpy>

using namespace zv;
using zv::test::KitTest;

namespace {

struct Expected
{
    const char* name;
    QColor UXColors::*entry;
    quint32 light;
    quint32 dark;
};

const Expected fixedColours[] = {
    {"background", &UXColors::background, 0xF5F5F7, 0x1C1C1E},
    {"sidebarBackground", &UXColors::sidebarBackground, 0xEBEBF0, 0x232325},
    {"surface", &UXColors::surface, 0xFFFFFF, 0x2A2A2C},
    {"hover", &UXColors::hover, 0xECECF0, 0x38383A},
    {"text", &UXColors::text, 0x1D1D1F, 0xF5F5F7},
    {"secondaryText", &UXColors::secondaryText, 0x5B5B62, 0xA8A8AE},
    {"separator", &UXColors::separator, 0xD8D8DE, 0x424245},
    {"destructive", &UXColors::destructive, 0xC4251C, 0xFF8F86},
    {"switchOff", &UXColors::switchOff, 0xA5A5A9, 0x6F6F73},
};

quint32 rgbOf(const QColor& c)
{
    return quint32(c.rgb()) & 0xFFFFFF;
}

class Palette : public KitTest
{
};

} // namespace

TEST_F(Palette, FixedColoursResolvePerAppearance)
{
    for (const Expected& e : fixedColours) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(rgbOf(UXPalette::resolve(false).*e.entry), e.light);
        EXPECT_EQ(rgbOf(UXPalette::resolve(true).*e.entry), e.dark);
        EXPECT_EQ((UXPalette::resolve(false).*e.entry).alpha(), 255);
    }
    EXPECT_NEAR(UXPalette::resolve(false).titleBandDim.alphaF(), 0.38, 1e-4);
    EXPECT_NEAR(UXPalette::resolve(true).titleBandDim.alphaF(), 0.64, 1e-4);
    EXPECT_EQ(UXPalette::resolve(false).attention, UXPalette::resolve(true).attention);
}

TEST_F(Palette, AccentPairsAreReadWhenResolvedSoTheStartUpWriteWins)
{
    struct Case
    {
        const char* name;
        QColor UXColors::*entry;
        quint32 kitLight, kitDark, appLight, appDark;
    };
    const Case cases[] = {
        {"accent", &UXColors::accent, 0x0066D6, 0x64B0FF, 0x7648D5, 0xB092ED},
        {"accentFill", &UXColors::accentFill, 0x0066D6, 0x64B0FF, 0x7648D5, 0x5C35B2},
        {"onAccent", &UXColors::onAccent, 0xFFFFFF, 0x05172B, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgbOf(UXPalette::resolve(false).*c.entry), c.kitLight);
        EXPECT_EQ(rgbOf(UXPalette::resolve(true).*c.entry), c.kitDark);
    }
    UXPalette::accentPairs = {{{0x7648D5, 0xB092ED}, {0x7648D5, 0x5C35B2}, {0xFFFFFF, 0xFFFFFF}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rgbOf(UXPalette::resolve(false).*c.entry), c.appLight);
        EXPECT_EQ(rgbOf(UXPalette::resolve(true).*c.entry), c.appDark);
    }
}

TEST_F(Palette, HexValueSplitsIntoChannels)
{
    const QColor c = UXPalette::fromRgb(0x05172B);
    EXPECT_EQ(c.red(), 5);
    EXPECT_EQ(c.green(), 23);
    EXPECT_EQ(c.blue(), 43);
    EXPECT_EQ(c.alpha(), 255);
}

TEST_F(Palette, ThemeFollowsTheChoiceOrTheDesktopAndNotifiesOnlyOnAChange)
{
    struct Case
    {
        UXTheme::Choice choice;
        bool desktopDark;
        bool dark;
    };
    const Case cases[] = {
        {UXTheme::Choice::System, false, false}, {UXTheme::Choice::System, true, true},
        {UXTheme::Choice::Light, true, false},   {UXTheme::Choice::Dark, false, true},
        {UXTheme::Choice::Dark, true, true},     {UXTheme::Choice::Light, false, false},
    };
    UXTheme& theme = UXTheme::shared();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.choice) * 10 + int(c.desktopDark));
        const bool before = theme.isDark();
        QSignalSpy changed(&theme, &UXTheme::changed);
        theme.apply(c.choice, c.desktopDark);
        EXPECT_EQ(theme.isDark(), c.dark);
        EXPECT_EQ(changed.count(), before == c.dark ? 0 : 1);
        EXPECT_EQ(rgbOf(theme.colors().surface), c.dark ? 0x2A2A2Cu : 0xFFFFFFu);
    }
}

TEST_F(Palette, DesktopChangeReachesFollowersAndTheApplicationPalette)
{
    UXTheme& theme = UXTheme::shared();
    theme.apply(UXTheme::Choice::System, false);
    QWidget widget;
    QColor seen;
    theme.follow(&widget, [&](const UXColors& c) { seen = c.background; });
    EXPECT_EQ(rgbOf(seen), 0xF5F5F7u);
    theme.apply(UXTheme::Choice::System, true);
    EXPECT_EQ(rgbOf(seen), 0x1C1C1Eu);
    EXPECT_EQ(rgbOf(QApplication::palette().color(QPalette::Window)), 0x1C1C1Eu);
    theme.apply(UXTheme::Choice::Light, true);
    EXPECT_EQ(rgbOf(seen), 0xF5F5F7u);
}
