#include "UXAttentionDot.h"

#include "UXTheme.h"

#include <QPainter>

namespace zv {

UXAttentionDot::UXAttentionDot(const UXAttention& attention, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("attention"));
    setFixedSize(size, size);
    if (attention.help)
        setToolTip(*attention.help);
    setProperty("attentionHelp", attention.help.value_or(QString()));
    setProperty("attentionAccessibility", attention.value().value_or(QString()));
}

void UXAttentionDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(UXTheme::shared().colors().attention);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace zv
