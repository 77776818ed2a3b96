#include "UXSearchField.h"

#include <QAction>

namespace zv {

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
}

void UXSearchField::setBoundText(const QString& text)
{
    if (this->text() != text)
        setText(text);
}

} // namespace zv
