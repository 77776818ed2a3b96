#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace zv {

// The keyboard focus mark of the kit's painted controls, which Qt's style does not draw: a ring in the accent
// colour, so that tabbing through a window shows where the keys go.
class UXFocusRing
{
public:
    static constexpr double width = 2;

    // The ring just outside `shape` (a rounded rectangle of `radius`), drawn while `widget` has the focus.
    static void paintAround(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius);
    // The ring just inside `bounds`, for a control whose shape fills its whole widget.
    static void paintWithin(QPainter& painter, const QWidget& widget, const QRectF& bounds, double radius);
    // The ring regardless of focus, for a control that stands for a focused list.
    static void paint(QPainter& painter, const QRectF& ring, double radius);
};

} // namespace zv
