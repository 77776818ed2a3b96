#include "UXPicker.h"

#include "UXFont.h"
#include "UXSymbols.h"
#include "UXTheme.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QPainter>

namespace zv {

namespace {

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

UXPicker::UXPicker(QWidget* parent)
    : QComboBox(parent)
{
    setMinimumHeight(minimumHeight);
    setMinimumWidth(minimumWidth);
    setFont(UXFont::system(13));
    UXTheme::shared().follow(this, [this](const UXColors&) { applyColours(); });
}

QSize UXPicker::sizeHint() const
{
    return QComboBox::sizeHint().expandedTo(QSize(minimumWidth, minimumHeight));
}

QSize UXPicker::minimumSizeHint() const
{
    return QComboBox::minimumSizeHint().expandedTo(QSize(minimumWidth, minimumHeight));
}

void UXPicker::showCharacters()
{
    QFont characters = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    characters.setPointSizeF(16);
    characters.setBold(true);
    setFont(characters);
    view()->setFont(characters);
}

// The style sheet that gives the box its shape takes the style's arrow with it: the kit draws its own.
void UXPicker::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    const UXColors colors = UXTheme::shared().colors();
    UXSymbols::paint(painter, QRectF(width() - arrowWidth, 0, arrowWidth - 4, height()), QStringLiteral("chevron.down"),
                     12, isEnabled() ? colors.text : colors.secondaryText);
}

void UXPicker::applyColours()
{
    const UXColors colors = UXTheme::shared().colors();
    QColor border = colors.secondaryText;
    border.setAlphaF(0.4f);
    // A picker that is off (the history's Keep picker while the history is off) must not look as if it could be
    // used: its text takes the dimmed colour the rest of the kit gives disabled text.
    QColor dimmed = colors.text;
    dimmed.setAlphaF(float(UXTheme::disabledTextOpacity));
    QPalette palette = this->palette();
    for (QPalette::ColorRole role : {QPalette::Button, QPalette::Base, QPalette::Window})
        palette.setColor(role, colors.surface);
    for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::Text, QPalette::WindowText}) {
        palette.setColor(role, colors.text);
        palette.setColor(QPalette::Disabled, role, dimmed);
    }
    palette.setColor(QPalette::Highlight, colors.accentFill);
    palette.setColor(QPalette::HighlightedText, colors.onAccent);
    setPalette(palette);
    view()->setPalette(palette);
    setStyleSheet(
        QStringLiteral("QComboBox { background-color: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 1px 4px 1px 10px; combobox-popup: 0; }"
                       "QComboBox:focus { border: 2px solid %4; padding: 0px 3px 0px 9px; }"
                       "QComboBox:disabled { color: %8; }"
                       "QComboBox::drop-down { border: none; width: %7px; }"
                       "QComboBox QAbstractItemView { background-color: %1; color: %2;"
                       " selection-background-color: %5; selection-color: %6; border: 1px solid %3; }"
                       "QComboBox QAbstractItemView::item { min-height: 24px; }"
                       "QComboBox QAbstractItemView::item:selected { background-color: %5; color: %6; }")
            .arg(rgba(colors.surface), rgba(colors.text), rgba(border), rgba(colors.accent), rgba(colors.accentFill),
                 rgba(colors.onAccent))
            .arg(arrowWidth)
            .arg(rgba(dimmed)));
}

} // namespace zv
