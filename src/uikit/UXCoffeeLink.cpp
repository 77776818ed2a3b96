#include "UXCoffeeLink.h"

#include "UXFocusRing.h"
#include "UXFont.h"
#include "UXKit.h"
#include "UXTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zv {

UXCoffeeLink::UXCoffeeLink(const UXFooter& footer, double fontSize, QWidget* parent)
    : QAbstractButton(parent)
    , m_footer(footer)
{
    m_hover = new UXHover(this);
    setObjectName(QStringLiteral("coffee"));
    setText(footer.linkTitle);
    setFont(UXFont::system(fontSize));
    setToolTip(footer.linkUrl.toString());
    setAccessibleName(footer.linkTitle);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(minimumHeight);
    connect(this, &QAbstractButton::clicked, this, [this] { UXKit::openUrl(m_footer.linkUrl); });
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize UXCoffeeLink::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = 2 * (outerPadding + innerPadding) + iconSize + spacing + metrics.horizontalAdvance(text());
    return {int(std::ceil(width)), std::max(minimumHeight, int(std::ceil(metrics.height())))};
}

void UXCoffeeLink::paintEvent(QPaintEvent*)
{
    const QColor accent = UXTheme::shared().colors().accent;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double x = outerPadding + innerPadding;
    const QRectF icon(x, (height() - iconSize) / 2.0, iconSize, iconSize);
    if (m_footer.linkIcon) {
        painter.save();
        m_footer.linkIcon(painter, icon, accent);
        painter.restore();
    }
    QFont f = font();
    f.setUnderline(m_hover->isHovered());
    painter.setFont(f);
    painter.setPen(accent);
    painter.drawText(QRectF(icon.right() + spacing, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    UXFocusRing::paintWithin(painter, *this, QRectF(rect()), 4);
}

} // namespace zv
