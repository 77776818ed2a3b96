#include "CaretSpace.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace zv {

namespace {

// How far a ratio of widths may lie from a whole number: the window manager's frame, which some toolkits count in
// their window and the window system's geometry does not, makes it a little smaller.
constexpr double ScaleTolerance = 0.2;

} // namespace

CaretSpace::CaretSpace(std::optional<QRectF> focusedWindow, QList<ScreenScale> screens)
    : m_focusedWindow(std::move(focusedWindow))
    , m_screens(std::move(screens))
{ }

CaretSpace CaretSpace::ofDesktop(const WindowFocus* focus)
{
    QList<ScreenScale> screens;
    QList<QScreen*> all = QGuiApplication::screens();
    // The primary screen first: points on no screen are taken to it.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        all.removeOne(primary);
        all.prepend(primary);
    }
    for (const QScreen* screen : all) {
        // Qt keeps a screen's top-left corner in device pixels and scales its size.
        const double ratio = screen->devicePixelRatio() > 0 ? screen->devicePixelRatio() : 1;
        const QRect logical = screen->geometry();
        screens.append({QRectF(logical.topLeft(), QSizeF(logical.size()) * ratio), ratio});
    }
    std::optional<QRectF> window;
    if (focus)
        if (const auto active = focus->activeWindow())
            if (const auto geometry = focus->windowGeometry(*active))
                window = QRectF(*geometry);
    return CaretSpace(window, screens);
}

double CaretSpace::sourceScale(const std::optional<QRectF>& reportedWindow) const
{
    if (!reportedWindow || !m_focusedWindow || reportedWindow->width() <= 0)
        return 1;
    const double ratio = m_focusedWindow->width() / reportedWindow->width();
    const double whole = std::round(ratio);
    if (whole < 1 || whole > MaxSourceScale || std::abs(ratio - whole) > ScaleTolerance)
        return 1;
    return whole;
}

std::optional<QRectF> CaretSpace::toDesktop(const QRectF& reported, double sourceScale) const
{
    const double scale = sourceScale > 0 ? sourceScale : 1;
    const QRectF device(reported.topLeft() * scale, reported.size() * scale);
    if (m_focusedWindow && !m_focusedWindow->contains(device.center()))
        return std::nullopt;
    const ScreenScale screen = screenAt(device.topLeft());
    return QRectF(toLogical(screen, device.topLeft()), device.size() / screen.ratio);
}

QPointF CaretSpace::pointToDesktop(QPointF reported, double sourceScale) const
{
    const QPointF device = reported * (sourceScale > 0 ? sourceScale : 1);
    return toLogical(screenAt(device), device);
}

ScreenScale CaretSpace::screenAt(QPointF device) const
{
    for (const ScreenScale& screen : m_screens)
        if (screen.device.contains(device) && screen.ratio > 0)
            return screen;
    if (!m_screens.isEmpty() && m_screens.front().ratio > 0)
        return m_screens.front();
    return {};
}

QPointF CaretSpace::toLogical(const ScreenScale& screen, QPointF device)
{
    const QPointF origin = screen.device.topLeft();
    return origin + (device - origin) / screen.ratio;
}

} // namespace zv
