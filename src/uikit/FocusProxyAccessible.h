#pragma once

#include <QAccessibleWidget>

namespace zv {

// What assistive technologies see of a plain widget that hands the keyboard to another (its focus proxy): a scroll
// area's viewport passes it to the area, a floating panel's view to its search field. Qt presents such a widget as
// focused whenever the one it hands the keyboard to is, and a screen reader met two focused elements where there is
// one; here only the widget that takes the keys says it has the focus.
class FocusProxyAccessible : public QAccessibleWidget
{
public:
    explicit FocusProxyAccessible(QWidget* widget);

    // Serves plain widgets with a focus proxy from now on, windows excepted. Needs the QApplication, whose own
    // factories are asked after this one.
    static void install();

    QAccessible::State state() const override;
};

} // namespace zv
