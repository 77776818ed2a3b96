#pragma once

#include <QAccessibleWidget>

class QAbstractScrollArea;

namespace zv {

// What assistive technologies see of a plain scroll area (the kit's pages and sidebar lists): the viewport, the
// container of each shown scroll bar and a shown corner widget, as Qt presents them.
//
// It stands in for Qt 6.4's own interface, which answers a child by an index it never checks against its list.
// The list shrinks whenever a scroll bar hides, as when another section of a window takes the page's place, and a
// screen reader that read the number of children before asks for one that is gone: Qt then read past the end of the
// list and took what it found there for a widget, which crashed the program.
class ScrollAreaAccessible : public QAccessibleWidget
{
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area);

    // Serves plain scroll areas from now on. Needs the QApplication, whose own factories are asked after this one.
    static void install();

    bool isValid() const override;
    int childCount() const override;
    // None for an index outside the current list.
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QAbstractScrollArea* area() const;
    QWidgetList parts() const;
};

} // namespace zv
