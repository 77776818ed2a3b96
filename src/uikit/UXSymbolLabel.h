#pragma once

#include "UXPalette.h"

#include <QLabel>

namespace zv {

// A symbol as a picture `size` points square in a palette colour, drawn again whenever the appearance changes.
class UXSymbolLabel : public QLabel
{
    Q_OBJECT
public:
    using ColorRole = QColor UXColors::*;

    UXSymbolLabel(const QString& symbol, double size, ColorRole role, QWidget* parent = nullptr);

    // Draws at this many pixels per point rather than the screen's: a sharper picture for a screen that may change.
    void setPixelRatio(qreal ratio);

private:
    void draw(const UXColors& colors);

    QString m_symbol;
    double m_size;
    ColorRole m_role;
    qreal m_ratio = 0;
};

} // namespace zv
