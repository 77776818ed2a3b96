#pragma once

#include <QWidget>

namespace zv {

// A hairline in the separator colour: 1 point high across the space offered, or 1 point wide when vertical.
class UXSeparator : public QWidget
{
    Q_OBJECT
public:
    explicit UXSeparator(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zv
