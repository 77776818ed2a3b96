#pragma once

#include "UXThemedSymbol.h"

#include <QLabel>

namespace zv {

// A symbol as a picture `size` points square in a palette colour, drawn again whenever the appearance changes.
class UXSymbolLabel : public QLabel
{
    Q_OBJECT
public:
    using ColorRole = UXThemedSymbol::ColorRole;

    UXSymbolLabel(const QString& symbol, double size, ColorRole role, QWidget* parent = nullptr);

    // Draws at this many pixels per point rather than the screen's: a sharper picture for a screen that may change.
    void setPixelRatio(qreal ratio) { m_symbol.setPixelRatio(ratio); }

private:
    UXThemedSymbol m_symbol;
};

} // namespace zv
