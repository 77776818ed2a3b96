#pragma once

// The focus ring the program draws around a control, as the screen shows it.
// Include after Qt headers: Xlib's macros break them.

#include "app/AppInfo.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <algorithm>
#include <string>

#include "ScreenGrab.h"

namespace zv::e2e {

// The accent the program draws its focus rings in: the application's own, which it puts over the kit's defaults.
inline QColor accentColour(bool dark)
{
    const UXColorPair accent = appAccentPairs[UXPalette::Accent];
    return QColor(QRgb(dark ? accent.dark : accent.light));
}

// The ring around a control, side by side: the well-covered pixels near the accent in a band along each edge of
// the control, reaching a few pixels out and in (the switch's ring lies in its padding, outside its track).
struct RingSides
{
    static constexpr int band = 6;
    // A side of the ring: well above anti-aliased specks; each side of a switch's ring holds twenty or more.
    static constexpr int minimum = 8;

    int left = 0, top = 0, right = 0, bottom = 0;

    RingSides(const QRect& control, const QColor& accent)
    {
        const QRect area = control.adjusted(-band, -band, band, band);
        const ScreenGrab screen(area);
        if (screen.isNull())
            return;
        const int tolerance = 24;
        left = screen.pixelsNear(QRect(area.left(), area.top(), 2 * band, area.height()), accent, tolerance);
        right = screen.pixelsNear(QRect(control.right() + 1 - band, area.top(), 2 * band, area.height()), accent,
                                  tolerance);
        top = screen.pixelsNear(QRect(area.left(), area.top(), area.width(), 2 * band), accent, tolerance);
        bottom = screen.pixelsNear(QRect(area.left(), control.bottom() + 1 - band, area.width(), 2 * band), accent,
                                   tolerance);
    }

    bool surround() const { return std::min({left, top, right, bottom}) >= minimum; }
    bool absent() const { return std::max({left, top, right, bottom}) < minimum; }
    std::string describe() const
    {
        return QStringLiteral("accent pixels left %1, top %2, right %3, bottom %4")
            .arg(left)
            .arg(top)
            .arg(right)
            .arg(bottom)
            .toStdString();
    }
};

} // namespace zv::e2e
