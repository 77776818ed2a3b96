#include "UXLinkButton.h"

#include "UXFocusRing.h"
#include "UXFont.h"
#include "UXSymbols.h"
#include "UXTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace zv {

namespace {

constexpr double symbolSize = 11;
constexpr int symbolSpacing = 8;

} // namespace

UXLinkButton::UXLinkButton(const QString& title, double size, Underline underline, QWidget* parent)
    : QAbstractButton(parent)
    , m_underline(underline)
{
    m_hover = new UXHover(this);
    setText(title);
    setFont(UXFont::system(size));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void UXLinkButton::setSymbol(std::optional<QString> symbol)
{
    m_symbol = std::move(symbol);
    updateGeometry();
    update();
}

void UXLinkButton::keepRoomForFocusRing()
{
    setContentsMargins(focusRingRoom);
    updateGeometry();
}

QFont UXLinkButton::titleFont() const
{
    QFont f = font();
    f.setUnderline(isUnderlined());
    return f;
}

QSize UXLinkButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = std::ceil(metrics.horizontalAdvance(text()));
    if (m_symbol)
        width += symbolSpacing + symbolSize;
    const QMargins m = contentsMargins();
    return {int(width) + m.left() + m.right(), int(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

QSize UXLinkButton::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

void UXLinkButton::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QRectF textRect = contentsRect();
    if (m_symbol) {
        const QRectF symbolRect(textRect.right() + 1 - symbolSize, textRect.top(), symbolSize, textRect.height());
        UXSymbols::paint(painter, symbolRect, *m_symbol, symbolSize, colors.secondaryText);
        textRect.setRight(symbolRect.left() - symbolSpacing);
    }
    painter.setFont(titleFont());
    painter.setPen(colors.accent);
    const QString shown = QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    UXFocusRing::paintWithin(painter, *this, QRectF(rect()), 4);
}

} // namespace zv
