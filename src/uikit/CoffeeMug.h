#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace zv {

// The outline of a coffee mug with a heart on it, on a 24-unit grid scaled to the smaller side of the rectangle
// and starting at its origin (not centred in a non-square rectangle).
class CoffeeMug
{
public:
    static QPainterPath path(const QRectF& rect);
    // Strokes the outline 17/15 points wide with round caps and joins.
    static void paint(QPainter& painter, const QRectF& rect, const QColor& color);
};

} // namespace zv
