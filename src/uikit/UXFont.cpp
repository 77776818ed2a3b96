#include "UXFont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>

namespace zv {

namespace {

// Point sizes in Qt follow the screen's logical dots per inch; the kit's sizes are pixels.
double pixelsToPoints(double pixels)
{
    double dpi = 96;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        dpi = screen->logicalDotsPerInchY();
    return pixels * 72.0 / (dpi > 0 ? dpi : 96);
}

} // namespace

QFont UXFont::system(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(pixelsToPoints(size));
    font.setWeight(weight);
    return font;
}

double UXFont::width(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

} // namespace zv
