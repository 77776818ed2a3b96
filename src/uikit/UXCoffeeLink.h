#pragma once

#include "UXFooter.h"
#include "UXHover.h"

#include <QAbstractButton>

namespace zv {

// The footer's link: its 16-point icon and title in the accent colour, the title underlined under the pointer
// and never cut. Opens the footer's address; the tooltip shows the address.
class UXCoffeeLink : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int outerPadding = 8;
    static constexpr int innerPadding = 8;
    static constexpr int iconSize = 16;
    static constexpr int spacing = 6;
    static constexpr int minimumHeight = 30;

    UXCoffeeLink(const UXFooter& footer, double fontSize, QWidget* parent = nullptr);

    bool isHovered() const { return m_hover->isHovered(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UXFooter m_footer;
    UXHover* m_hover = nullptr;
};

} // namespace zv
