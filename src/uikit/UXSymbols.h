#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace zv {

// Pictures named by the symbol names the windows use ("magnifyingglass", "doc.on.doc"), drawn with the
// desktop icon theme's symbolic icons (Adwaita where the theme lacks one) and tinted with a palette colour.
class UXSymbols
{
public:
    // The freedesktop icon name for a symbol name, or empty for a name the kit does not know.
    static QString iconName(const QString& symbol);
    static QIcon icon(const QString& symbol);
    // The symbol `size` points square, every opaque pixel in `color`.
    static QPixmap pixmap(const QString& symbol, double size, const QColor& color, qreal devicePixelRatio = 1);
    // Draws the symbol centred in `rect` at `size` points.
    static void paint(QPainter& painter, const QRectF& rect, const QString& symbol, double size, const QColor& color);
};

} // namespace zv
