#include "UXSwitch.h"

#include "UXFocusRing.h"
#include "UXKit.h"
#include "UXTheme.h"

#include <QEasingCurve>
#include <QPainter>

#include <algorithm>

namespace zv {

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// The usual ease-out timing: a cubic Bézier through (0, 0), (0.58, 1), (1, 1).
const QEasingCurve& easeOut()
{
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve;
}

} // namespace

UXSwitch::UXSwitch(QWidget* parent, Scheduler* scheduler)
    : QAbstractButton(parent)
    , m_scheduler(scheduler ? *scheduler : UXKit::scheduler())
{
    setCheckable(true);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (std::exchange(m_clicked, false))
            startAnimation(on);
        else
            showValue(on);
    });
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

UXSwitch::~UXSwitch()
{
    stopAnimation();
}

double UXSwitch::onAmountAt(double elapsed, double from, double to)
{
    const double t = std::clamp(elapsed / duration, 0.0, 1.0);
    return from + (to - from) * easeOut().valueForProgress(t);
}

void UXSwitch::nextCheckState()
{
    m_clicked = true;
    QAbstractButton::nextCheckState();
    m_clicked = false;
}

void UXSwitch::showValue(bool on)
{
    stopAnimation();
    m_onAmount = on ? 1 : 0;
    update();
}

void UXSwitch::startAnimation(bool on)
{
    stopAnimation();
    m_from = m_onAmount;
    m_to = on ? 1 : 0;
    m_start = m_scheduler.elapsed();
    m_timer = m_scheduler.every(frameInterval, [this] { tick(); });
    update();
}

void UXSwitch::tick()
{
    const double elapsed = m_scheduler.elapsed() - m_start;
    m_onAmount = onAmountAt(elapsed, m_from, m_to);
    if (elapsed >= duration) {
        m_onAmount = m_to;
        stopAnimation();
    }
    update();
}

void UXSwitch::stopAnimation()
{
    if (m_timer)
        m_scheduler.cancel(std::exchange(m_timer, 0));
}

void UXSwitch::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(mix(colors.switchOff, colors.accentFill, m_onAmount));
    painter.drawRoundedRect(track, radius, radius);

    const QRectF knob(track.left() + knobPosition(), track.top() + (track.height() - knobSize) / 2, knobSize, knobSize);
    painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f));
    painter.drawEllipse(knob.translated(0, 0.5).adjusted(-0.25, -0.25, 0.25, 0.25));
    painter.setBrush(colors.surface);
    painter.drawEllipse(knob);
    UXFocusRing::paintAround(painter, *this, track, radius);
}

} // namespace zv
