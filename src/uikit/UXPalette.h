#pragma once

#include <QColor>
#include <QtGlobal>

#include <array>

namespace zv {

// One light and one dark value, each 0xRRGGBB in sRGB.
struct UXColorPair
{
    quint32 light = 0;
    quint32 dark = 0;

    bool operator==(const UXColorPair&) const = default;
};

// The kit's colours resolved for one appearance.
struct UXColors
{
    QColor background;
    QColor sidebarBackground;
    QColor surface;
    QColor hover;
    QColor text;
    QColor secondaryText;
    QColor separator;
    QColor destructive;
    QColor switchOff;
    QColor titleBandDim;
    QColor attention;
    QColor accent;
    QColor accentFill;
    QColor onAccent;
};

// The kit's fixed set of appearance-dependent colours. Three of them are accent pairs that the application
// overwrites at start-up, before any view exists; they are read anew each time colours are resolved.
class UXPalette
{
public:
    enum AccentPair { Accent = 0, AccentFill = 1, OnAccent = 2 };

    static constexpr std::array<UXColorPair, 3> kitAccentPairs {{
        {0x0066D6, 0x64B0FF},
        {0x0066D6, 0x64B0FF},
        {0xFFFFFF, 0x05172B},
    }};

    // Mutable process-wide storage of the three accent pairs (accent, accentFill, onAccent), in that order.
    static inline std::array<UXColorPair, 3> accentPairs = kitAccentPairs;

    static QColor fromRgb(quint32 rgb);
    static UXColors resolve(bool dark);
};

} // namespace zv
