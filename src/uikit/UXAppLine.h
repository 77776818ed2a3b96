#pragma once

#include "UXFooter.h"

#include <QWidget>

namespace zv {

// The sidebar's last line: the application's small icon for the current appearance (16 points, rounded), its
// name and its version, in the secondary text colour. Not interactive.
class UXAppLine : public QWidget
{
    Q_OBJECT
public:
    static constexpr QMargins margins {16, 6, 16, 12};
    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;

    UXAppLine(const UXFooter& footer, double fontSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UXFooter m_footer;
};

} // namespace zv
