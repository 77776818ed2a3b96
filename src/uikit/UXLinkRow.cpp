#include "UXLinkRow.h"

#include "UXRow.h"

namespace zv {

UXLinkRow::UXLinkRow(const QString& title, std::optional<QString> symbol, QWidget* parent)
    : UXLinkButton(title, 15, Underline::OnHover, parent)
{
    setObjectName(QStringLiteral("linkRow"));
    setSymbol(std::move(symbol));
    setContentsMargins(0, UXRow::verticalPadding, 0, UXRow::verticalPadding);
    setMinimumHeight(UXRow::minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

} // namespace zv
