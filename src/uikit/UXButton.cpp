#include "UXButton.h"

#include "UXFocusRing.h"
#include "UXFont.h"
#include "UXTheme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zv {

UXButton::UXButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(title);
    setFont(UXFont::system(14, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void UXButton::setPrimary(bool primary)
{
    m_primary = primary;
    update();
}

void UXButton::setRole(Role role)
{
    m_role = role;
    update();
}

QColor UXButton::labelColor() const
{
    const UXColors c = UXTheme::shared().colors();
    if (m_primary)
        return c.onAccent;
    return m_role == Role::Destructive ? c.destructive : c.text;
}

QColor UXButton::fillColor() const
{
    const UXColors c = UXTheme::shared().colors();
    if (m_primary)
        return c.accentFill;
    return isDown() ? c.hover : c.surface;
}

QColor UXButton::borderColor() const
{
    return m_primary ? QColor(Qt::transparent) : UXTheme::shared().colors().separator;
}

QSize UXButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int width = int(std::ceil(metrics.horizontalAdvance(text()))) + 2 * 12;
    const int height = std::max(30, int(std::ceil(metrics.height())) + 2 * 4);
    return {width, height};
}

void UXButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(inner, 8.5, 8.5);
    painter.fillPath(shape, fillColor());
    painter.setPen(QPen(borderColor(), 1));
    painter.drawPath(shape);
    painter.setPen(labelColor());
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    // Over the border, clear of the label, which sits 12 points in.
    UXFocusRing::paintWithin(painter, *this, QRectF(rect()), 8.5);
}

void UXButton::keyPressEvent(QKeyEvent* event)
{
    // As on GTK desktops, Return presses the focused button, not the window's default one.
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (activates && !(event->modifiers() & ~Qt::KeypadModifier) && isEnabled()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace zv
