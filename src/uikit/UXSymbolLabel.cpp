#include "UXSymbolLabel.h"

namespace zv {

UXSymbolLabel::UXSymbolLabel(const QString& symbol, double size, ColorRole role, QWidget* parent)
    : QLabel(parent)
    , m_symbol(this, symbol, size, role, [this](const QPixmap& picture) { setPixmap(picture); })
{ }

} // namespace zv
