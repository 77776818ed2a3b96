#include "LibraryCard.h"

#include "uikit/UXTheme.h"

#include <QPainter>
#include <QPainterPath>

namespace zv {

LibraryCard::LibraryCard(QWidget* parent)
    : QWidget(parent)
{
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void LibraryCard::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, colors.surface);
    painter.setPen(QPen(colors.separator, 1));
    painter.drawPath(shape);
}

void LibraryCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Children are clipped to the rounded shape, as the card's corners show.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

} // namespace zv
