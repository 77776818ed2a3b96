#include "UXTheme.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace zv {

UXTheme& UXTheme::shared()
{
    static UXTheme theme;
    if (!theme.m_applied) {
        theme.m_applied = true;
        theme.applyToApplication();
    }
    return theme;
}

void UXTheme::apply(Choice choice, bool desktopPrefersDark)
{
    m_choice = choice;
    m_desktopPrefersDark = desktopPrefersDark;
    resolve();
}

void UXTheme::resolve()
{
    const bool dark = m_choice == Choice::Dark || (m_choice == Choice::System && m_desktopPrefersDark);
    if (dark == m_dark)
        return;
    m_dark = dark;
    applyToApplication();
    Q_EMIT changed();
}

void UXTheme::refresh()
{
    applyToApplication();
    Q_EMIT changed();
}

void UXTheme::follow(QWidget* widget, std::function<void(const UXColors&)> apply)
{
    apply(colors());
    connect(this, &UXTheme::changed, widget, [this, widget, apply = std::move(apply)] {
        apply(colors());
        widget->update();
    });
}

// Qt's own widgets inside kit pages (scroll bars, text fields, menus) take the kit's colours from the
// application palette on the Fusion style, which draws the same on every desktop.
void UXTheme::applyToApplication() const
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    const UXColors c = colors();
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.surface);
    p.setColor(QPalette::AlternateBase, c.background);
    p.setColor(QPalette::ToolTipBase, c.surface);
    p.setColor(QPalette::ToolTipText, c.text);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.secondaryText);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, c.onAccent);
    p.setColor(QPalette::Light, c.surface);
    p.setColor(QPalette::Midlight, c.hover);
    p.setColor(QPalette::Mid, c.separator);
    p.setColor(QPalette::Dark, c.separator);
    p.setColor(QPalette::Shadow, c.separator);
    p.setColor(QPalette::Highlight, c.accentFill);
    p.setColor(QPalette::HighlightedText, c.onAccent);
    p.setColor(QPalette::Link, c.accent);
    p.setColor(QPalette::LinkVisited, c.accent);
    QColor dim = c.text;
    dim.setAlphaF(float(disabledTextOpacity));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dim);
    QApplication::setPalette(p);
}

} // namespace zv
