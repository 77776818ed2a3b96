#include "UXFocusRing.h"

#include "UXTheme.h"

#include <QPainter>
#include <QWidget>

namespace zv {

void UXFocusRing::paintAround(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius)
{
    if (!widget.hasFocus())
        return;
    const double outset = width / 2;
    paint(painter, shape.adjusted(-outset, -outset, outset, outset), radius + outset);
}

void UXFocusRing::paintWithin(QPainter& painter, const QWidget& widget, const QRectF& bounds, double radius)
{
    if (!widget.hasFocus())
        return;
    const double inset = width / 2;
    paint(painter, bounds.adjusted(inset, inset, -inset, -inset), radius);
}

void UXFocusRing::paint(QPainter& painter, const QRectF& ring, double radius)
{
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(UXTheme::shared().colors().accent, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

} // namespace zv
