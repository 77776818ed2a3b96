#include "UXSearchField.h"

#include "UXSymbols.h"
#include "UXTheme.h"

#include <QAction>

namespace zv {

UXSearchField::UXSearchField(const QString& placeholder, QWidget* parent)
    : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchField"));
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setClearButtonEnabled(true);
    auto* glass = addAction(QIcon(), QLineEdit::LeadingPosition);
    UXTheme::shared().follow(this, [glass](const UXColors& colors) {
        glass->setIcon(QIcon(UXSymbols::pixmap(QStringLiteral("magnifyingglass"), 14, colors.secondaryText, 2)));
    });
}

void UXSearchField::setBoundText(const QString& text)
{
    if (this->text() != text)
        setText(text);
}

} // namespace zv
