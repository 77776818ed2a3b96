#include "UXSymbolLabel.h"

#include "UXSymbols.h"
#include "UXTheme.h"

namespace zv {

UXSymbolLabel::UXSymbolLabel(const QString& symbol, double size, ColorRole role, QWidget* parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_role(role)
{
    UXTheme::shared().follow(this, [this](const UXColors& colors) { draw(colors); });
}

void UXSymbolLabel::setPixelRatio(qreal ratio)
{
    m_ratio = ratio;
    draw(UXTheme::shared().colors());
}

void UXSymbolLabel::draw(const UXColors& colors)
{
    setPixmap(UXSymbols::pixmap(m_symbol, m_size, colors.*m_role, m_ratio > 0 ? m_ratio : devicePixelRatioF()));
}

} // namespace zv
