#include "CoffeeMug.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace zv {

namespace {

class Grid
{
public:
    explicit Grid(const QRectF& rect)
        : m_origin(rect.topLeft())
        , m_unit(std::min(rect.width(), rect.height()) / 24)
    { }

    QPointF at(double a, double b) const { return m_origin + QPointF(a * m_unit, b * m_unit); }

    // An arc as 24 straight segments from the current point's angle, so every renderer draws the same line.
    void arc(QPainterPath& path, QPointF centre, double radius, double startDegrees, double sweepDegrees) const
    {
        for (int k = 1; k <= 24; ++k) {
            const double angle = (startDegrees + k * (sweepDegrees / 24)) * std::numbers::pi / 180;
            path.lineTo(at(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle)));
        }
    }

private:
    QPointF m_origin;
    double m_unit;
};

} // namespace

QPainterPath CoffeeMug::path(const QRectF& rect)
{
    const Grid g(rect);
    QPainterPath p;

    // The cup.
    p.moveTo(g.at(4.5, 8));
    p.lineTo(g.at(15.5, 8));
    p.lineTo(g.at(15.5, 14));
    g.arc(p, {10.5, 14}, 5, 0, 90);
    p.lineTo(g.at(9.5, 19));
    g.arc(p, {9.5, 14}, 5, 90, 90);
    p.closeSubpath();

    // The handle.
    p.moveTo(g.at(15.5, 9.5));
    p.lineTo(g.at(16.8, 9.5));
    g.arc(p, {16.8, 11.9}, 2.4, -90, 180);
    p.lineTo(g.at(15.2, 14.3));

    // The heart: two half circles on the sides of a tip at (10, 15.6).
    const double r = std::hypot(2.1, 1.4) / 2;
    const double lobe = std::atan2(1.4, 2.1) * 180 / std::numbers::pi;
    p.moveTo(g.at(10, 15.6));
    p.lineTo(g.at(7.9, 13.6));
    g.arc(p, {8.95, 12.9}, r, 180 - lobe, 180);
    g.arc(p, {11.05, 12.9}, r, 180 + lobe, 180);
    p.closeSubpath();
    return p;
}

void CoffeeMug::paint(QPainter& painter, const QRectF& rect, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 17.0 / 15.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path(rect));
    painter.restore();
}

} // namespace zv
