#pragma once

#include <QFont>
#include <QString>

namespace zv {

// The kit gives sizes in points, a point being a device-independent pixel; the fonts are the desktop's general
// font at those sizes, fractional sizes included (12.5, 13.5).
class UXFont
{
public:
    static QFont system(double size, QFont::Weight weight = QFont::Normal);
    // The width of `text` drawn in `font`, in points, unrounded.
    static double width(const QString& text, const QFont& font);
};

} // namespace zv
