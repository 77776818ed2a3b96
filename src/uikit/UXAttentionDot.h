#pragma once

#include "UXSection.h"

#include <QWidget>

namespace zv {

// The 7-point orange dot of a sidebar row that needs the user's attention; its help is the tooltip.
class UXAttentionDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int size = 7;

    explicit UXAttentionDot(const UXAttention& attention, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zv
