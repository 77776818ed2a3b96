#include "UXIconButton.h"

#include "UXFocusRing.h"

#include <QPainter>

namespace zv {

UXIconButton::UXIconButton(const QString& symbol, double size, ColorRole role, const QString& title, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(this, symbol, size, role, [this](const QPixmap& picture) { setIcon(QIcon(picture)); })
{
    setAutoRaise(true);
    if (!title.isEmpty()) {
        setToolTip(title);
        setAccessibleName(title);
    }
}

void UXIconButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    // The kit's ring, as on its other controls: the style's own focus mark is a faint dotted frame, if any.
    QPainter painter(this);
    UXFocusRing::paintWithin(painter, *this, QRectF(rect()), 4);
}

} // namespace zv
