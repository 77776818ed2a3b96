#include "UXThemedSymbol.h"

#include "UXSymbols.h"
#include "UXTheme.h"

#include <QWidget>

namespace zv {

UXThemedSymbol::UXThemedSymbol(QWidget* owner, const QString& symbol, double size, ColorRole role, Show show)
    : m_owner(owner)
    , m_symbol(symbol)
    , m_size(size)
    , m_role(role)
    , m_show(std::move(show))
{
    UXTheme::shared().follow(owner, [this](const UXColors& colors) { draw(colors); });
}

void UXThemedSymbol::setPixelRatio(qreal ratio)
{
    m_ratio = ratio;
    draw(UXTheme::shared().colors());
}

void UXThemedSymbol::draw(const UXColors& colors) const
{
    const qreal ratio = m_ratio > 0 ? m_ratio : m_owner->devicePixelRatioF();
    m_show(UXSymbols::pixmap(m_symbol, m_size, colors.*m_role, ratio));
}

} // namespace zv
