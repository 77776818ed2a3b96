#pragma once

#include "UXThemedSymbol.h"

#include <QToolButton>

namespace zv {

// A flat button showing a symbol in a palette colour, drawn again whenever the appearance changes. `title` is its
// tool tip and its name for assistive technologies.
class UXIconButton : public QToolButton
{
    Q_OBJECT
public:
    using ColorRole = UXThemedSymbol::ColorRole;

    UXIconButton(const QString& symbol, double size, ColorRole role, const QString& title = {},
                 QWidget* parent = nullptr);

    // Draws at this many pixels per point rather than the screen's: a sharper picture for a screen that may change.
    void setPixelRatio(qreal ratio) { m_symbol.setPixelRatio(ratio); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UXThemedSymbol m_symbol;
};

} // namespace zv
