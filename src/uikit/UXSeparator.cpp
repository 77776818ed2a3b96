#include "UXSeparator.h"

#include "UXTheme.h"

#include <QPainter>

namespace zv {

UXSeparator::UXSeparator(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("separator"));
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void UXSeparator::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), UXTheme::shared().colors().separator);
}

} // namespace zv
