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
    // The colour of a live label only: a label inside a control or group that is off keeps the dimmed text of the
    // application's disabled colours, so that what cannot be used does not look as if it could.
    QColor dimmed = color;
    dimmed.setAlphaF(float(color.alphaF() * UXTheme::disabledTextOpacity));
    QPalette p = palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text}) {
        p.setColor(QPalette::Active, role, color);
        p.setColor(QPalette::Inactive, role, color);
        p.setColor(QPalette::Disabled, role, dimmed);
    }
    setPalette(p);
}

} // namespace zv
