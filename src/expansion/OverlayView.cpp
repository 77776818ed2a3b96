#include "OverlayView.h"

#include <QBitmap>
#include <QPainter>

#include <cmath>

namespace zv {

OverlayView::OverlayView(ExpansionScene scene, ExpansionEffect effect, QPointF origin, bool seeThrough)
    : QWidget(nullptr,
              Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint |
                  Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus)
    , m_scene(std::move(scene))
    , m_effect(effect)
    , m_origin(origin)
    , m_seeThrough(seeThrough)
{
    if (m_seeThrough)
        setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
}

void OverlayView::setScene(ExpansionScene scene)
{
    m_scene = std::move(scene);
    shapeToFrame();
    update();
}

void OverlayView::setProgress(double t, double alpha)
{
    m_t = t;
    m_alpha = alpha;
    shapeToFrame();
    update();
}

void OverlayView::shapeToFrame()
{
    if (m_seeThrough)
        return;
    const double ratio = devicePixelRatioF();
    m_shapedFrame = QImage(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                           QImage::Format_ARGB32_Premultiplied);
    m_shapedFrame.setDevicePixelRatio(ratio);
    m_shapedFrame.fill(Qt::transparent);
    {
        QPainter painter(&m_shapedFrame);
        drawEffect(painter);
    }
    QBitmap shape = QBitmap::fromImage(m_shapedFrame.createAlphaMask(Qt::ThresholdAlphaDither));
    shape.setDevicePixelRatio(ratio);
    setMask(shape);
}

void OverlayView::drawEffect(QPainter& painter) const
{
    m_scene.draw(&painter, m_effect, m_t, m_origin);
}

QImage OverlayView::renderFrame(double devicePixelRatio) const
{
    const double ratio = devicePixelRatio > 0 ? devicePixelRatio : 1;
    QImage image(QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (image.isNull() || m_alpha <= 0)
        return image;
    QPainter painter(&image);
    if (m_alpha >= 1) {
        drawEffect(painter);
        return image;
    }
    // The fade applies to the window as a whole: text over its cover must not let the cover shine through.
    QImage opaque(image.size(), QImage::Format_ARGB32_Premultiplied);
    opaque.setDevicePixelRatio(ratio);
    opaque.fill(Qt::transparent);
    {
        QPainter inner(&opaque);
        drawEffect(inner);
    }
    painter.setOpacity(m_alpha);
    painter.drawImage(QPointF(0, 0), opaque);
    return image;
}

void OverlayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_seeThrough) {
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPointF(0, 0), m_shapedFrame);
        return;
    }
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_alpha >= 1)
        drawEffect(painter);
    else if (m_alpha > 0)
        painter.drawImage(QPointF(0, 0), renderFrame(devicePixelRatioF()));
}

} // namespace zv
