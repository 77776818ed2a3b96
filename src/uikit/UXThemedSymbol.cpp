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

UXThemedSymbol::UXThemedSymbol(QWidget* owner, const QString& symbol, double size, ColorRole role,
                               ColorRole selectedRole, ShowIcon show)
    : m_owner(owner)
    , m_symbol(symbol)
    , m_size(size)
    , m_role(role)
    , m_selectedRole(selectedRole)
    , m_showIcon(std::move(show))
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
    const QPixmap normal = UXSymbols::pixmap(m_symbol, m_size, colors.*m_role, ratio);
    if (m_show) {
        m_show(normal);
        return;
    }
    QIcon icon(normal);
    icon.addPixmap(UXSymbols::pixmap(m_symbol, m_size, colors.*m_selectedRole, ratio), QIcon::Selected);
    m_showIcon(icon);
}

} // namespace zv
