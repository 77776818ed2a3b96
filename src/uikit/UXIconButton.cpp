#include "UXIconButton.h"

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

} // namespace zv
