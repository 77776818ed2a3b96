#include "UXSearchField.h"

#include "UXTheme.h"

#include <QAction>

namespace zv {

namespace {

QString rgba(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

} // namespace

UXSearchField::UXSearchField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
    , m_glassAction(addAction(QIcon(), QLineEdit::LeadingPosition))
    , m_glass(this, QStringLiteral("magnifyingglass"), 14, &UXColors::secondaryText,
              [this](const QPixmap& picture) { m_glassAction->setIcon(QIcon(picture)); })
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setClearButtonEnabled(true);
    m_glass.setPixelRatio(2);
    // Rounded as the kit's other fields and pickers beside it, with the accent around it while it has the keyboard.
    UXTheme::shared().follow(this, [this](const UXColors& colors) {
        QColor border = colors.secondaryText;
        border.setAlphaF(0.4f);
        setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: %2; border: 1px solid %3;"
                                     " border-radius: 7px; padding: 2px 4px; }"
                                     "QLineEdit:focus { border: 2px solid %4; padding: 1px 3px; }")
                          .arg(rgba(colors.surface), rgba(colors.text), rgba(border), rgba(colors.accent)));
    });
}

void UXSearchField::setBoundText(const QString& text)
{
    if (this->text() != text)
        setText(text);
}

} // namespace zv
