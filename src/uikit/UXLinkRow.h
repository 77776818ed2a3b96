#pragma once

#include "UXLinkButton.h"

namespace zv {

// A box row that is a link: the accent title across the row, underlined while the pointer is over any part of
// the row, and an optional symbol at the trailing end. The whole padded row is the click area.
class UXLinkRow : public UXLinkButton
{
    Q_OBJECT
public:
    explicit UXLinkRow(const QString& title, std::optional<QString> symbol = std::nullopt, QWidget* parent = nullptr);
};

} // namespace zv
