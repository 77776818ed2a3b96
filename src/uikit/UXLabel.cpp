#include "UXLabel.h"

#include "UXFont.h"
#include "UXTheme.h"

namespace zv {

UXLabel::UXLabel(const QString& text, double size, QFont::Weight weight, ColorRole role, QWidget* parent)
    : QLabel(parent)
    , m_role(role)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(UXFont::system(size, weight));
    UXTheme::shared().follow(this, [this](const UXColors& colors) { applyColor(colors); });
}

void UXLabel::setColorRole(ColorRole role, double opacity)
{
    m_role = role;
    m_opacity = opacity;
    applyColor(UXTheme::shared().colors());
}

void UXLabel::setWrapping(bool wrap)
{
    setWordWrap(wrap);
    if (wrap)
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void UXLabel::applyColor(const UXColors& colors)
{
    QColor color = colors.*m_role;
    color.setAlphaF(float(color.alphaF() * m_opacity));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

} // namespace zv
