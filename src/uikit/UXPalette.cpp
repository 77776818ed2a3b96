#include "UXPalette.h"

namespace zv {

namespace {

QColor pick(UXColorPair pair, bool dark)
{
    return UXPalette::fromRgb(dark ? pair.dark : pair.light);
}

} // namespace

QColor UXPalette::fromRgb(quint32 rgb)
{
    return QColor::fromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

UXColors UXPalette::resolve(bool dark)
{
    UXColors c;
    c.background = pick({0xF5F5F7, 0x1C1C1E}, dark);
    c.sidebarBackground = pick({0xEBEBF0, 0x232325}, dark);
    c.surface = pick({0xFFFFFF, 0x2A2A2C}, dark);
    c.hover = pick({0xECECF0, 0x38383A}, dark);
    c.text = pick({0x1D1D1F, 0xF5F5F7}, dark);
    c.secondaryText = pick({0x5B5B62, 0xA8A8AE}, dark);
    c.separator = pick({0xD8D8DE, 0x424245}, dark);
    c.destructive = pick({0xC4251C, 0xFF8F86}, dark);
    c.switchOff = pick({0xA5A5A9, 0x6F6F73}, dark);
    c.titleBandDim = QColor::fromRgbF(0, 0, 0, dark ? 0.64f : 0.38f);
    // The desktop's orange, the same in both appearances.
    c.attention = fromRgb(0xFF9500);
    c.accent = pick(accentPairs[Accent], dark);
    c.accentFill = pick(accentPairs[AccentFill], dark);
    c.onAccent = pick(accentPairs[OnAccent], dark);
    return c;
}

} // namespace zv
