#include "SearchPanelPlacement.h"

#include <algorithm>

namespace zv::SearchPanelPlacement {

namespace {

bool holds(const QRectF& frame, QPointF p)
{
    return p.x() >= frame.left() && p.x() < frame.right() && p.y() >= frame.top() && p.y() < frame.bottom();
}

double squaredDistance(const QRectF& frame, QPointF p)
{
    const double dx = std::max({frame.left() - p.x(), p.x() - frame.right(), 0.0});
    const double dy = std::max({frame.top() - p.y(), p.y() - frame.bottom(), 0.0});
    return dx * dx + dy * dy;
}

} // namespace

// QRectF's top() is the smaller y, which in these y-up coordinates is the bottom edge: top() = minY, bottom() = maxY.
std::optional<Screen> screen(const QList<Screen>& screens, QPointF point)
{
    if (screens.isEmpty())
        return std::nullopt;
    for (const Screen& s : screens) {
        if (holds(s.frame, point))
            return s;
    }
    const Screen* best = &screens.front();
    double bestDistance = squaredDistance(best->frame, point);
    for (const Screen& s : screens) {
        const double d = squaredDistance(s.frame, point);
        if (d < bestDistance) {
            best = &s;
            bestDistance = d;
        }
    }
    return *best;
}

QRectF mouseAnchor(QPointF mouse)
{
    return QRectF(mouse.x() - 40, mouse.y() - 8, 1, 16);
}

QPointF origin(const QList<Screen>& screens, QSizeF size, const QRectF& anchor)
{
    const double w = size.width();
    const double h = size.height();
    const std::optional<Screen> chosen = screen(screens, QPointF(anchor.left(), anchor.center().y()));
    const QRectF bounds = chosen ? chosen->visible : fallbackBounds;
    const double minY = bounds.top();
    const double maxY = bounds.bottom();

    double x = anchor.left();
    double y = anchor.top() - margin - h;
    if (y < minY + margin && anchor.bottom() + margin + h <= maxY - margin)
        y = anchor.bottom() + margin;
    // Lower limit first, upper limit last: on a screen smaller than the panel the top and right edges win.
    x = std::min(std::max(x, bounds.left() + margin), bounds.right() - w - margin);
    y = std::min(std::max(y, minY + margin), maxY - h - margin);
    return QPointF(x, y);
}

QRectF flipped(const QRectF& rect, double primaryHeight)
{
    return QRectF(rect.x(), primaryHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

} // namespace zv::SearchPanelPlacement
