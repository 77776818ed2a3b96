#pragma once

#include "UXPalette.h"

#include <QFont>
#include <QLabel>

namespace zv {

// A label in the kit's font and palette colour. Always plain text: labels show names, queries and file content
// from outside, which must never be read as markup.
class UXLabel : public QLabel
{
    Q_OBJECT
public:
    using ColorRole = QColor UXColors::*;

    explicit UXLabel(const QString& text = {}, double size = 13, QFont::Weight weight = QFont::Normal,
                     ColorRole role = &UXColors::text, QWidget* parent = nullptr);

    // The palette colour of the text, at `opacity`; follows the appearance.
    void setColorRole(ColorRole role, double opacity = 1);
    // Wraps onto further lines instead of growing wider; the lines start at the top of any spare height.
    void setWrapping(bool wrap);

private:
    void applyColor(const UXColors& colors);

    ColorRole m_role;
    double m_opacity = 1;
};

} // namespace zv
