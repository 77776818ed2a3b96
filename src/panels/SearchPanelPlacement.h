#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace zv {

// Where a floating panel (search, clipboard history) opens: below the caret of the front application, or above it
// when there is no room below, or near the mouse pointer when no caret is known; always 8 points inside the visible
// part of the chosen screen. The rules work in global coordinates with the origin at the bottom left of the
// primary screen and y upwards; flipped() converts rectangles from and to the window system's y-down coordinates.
namespace SearchPanelPlacement {

inline constexpr double margin = 8;
// The bounds used when there is no screen at all.
inline constexpr QRectF fallbackBounds {0, 0, 1440, 900};

struct Screen
{
    QRectF frame;
    QRectF visible; // without panels and docks

    friend bool operator==(const Screen&, const Screen&) = default;
};

// The screen whose frame holds the point (minimum edges inside, maximum edges outside), else the nearest one;
// of equally near screens the one listed first. Nothing without screens.
std::optional<Screen> screen(const QList<Screen>& screens, QPointF point);

// The stand-in for a caret when none is known: a thin rectangle just left of and around the pointer.
QRectF mouseAnchor(QPointF mouse);

// Bottom-left corner of a panel of `size` placed at `anchor`.
QPointF origin(const QList<Screen>& screens, QSizeF size, const QRectF& anchor);

// A rectangle in y-down coordinates whose origin is the top left of a primary screen `primaryHeight` high, in
// y-up coordinates with the origin at its bottom left, and back (the conversion is its own inverse).
QRectF flipped(const QRectF& rect, double primaryHeight);

} // namespace SearchPanelPlacement

} // namespace zv
