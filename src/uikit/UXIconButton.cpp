#include "UXIconButton.h"

#include "UXSymbols.h"
#include "UXTheme.h"

namespace zv {

UXIconButton::UXIconButton(const QString& symbol, double size, ColorRole role, const QString& title, QWidget* parent)
    : QToolButton(parent)
    , m_symbol(symbol)
    , m_size(size)
    , m_role(role)
{
    setAutoRaise(true);
    if (!title.isEmpty()) {
        setToolTip(title);
        setAccessibleName(title);
    }
    UXTheme::shared().follow(this, [this](const UXColors& colors) { draw(colors); });
}

void UXIconButton::setPixelRatio(qreal ratio)
{
    m_ratio = ratio;
    draw(UXTheme::shared().colors());
}

void UXIconButton::draw(const UXColors& colors)
{
    setIcon(QIcon(UXSymbols::pixmap(m_symbol, m_size, colors.*m_role, m_ratio > 0 ? m_ratio : devicePixelRatioF())));
}

} // namespace zv
