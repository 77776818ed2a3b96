#include "FocusProxyAccessible.h"

#include <QWidget>

#include <utility>

namespace zv {

namespace {

// Qt asks the factories for each class name of an object, the most derived first: widgets with an interface of
// their own (buttons, fields, views) have met it before the walk up reaches the plain widget. A window keeps the
// interface that presents it as a frame or a dialog.
QAccessibleInterface* focusProxyFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || widget->isWindow() || !widget->focusProxy())
        return nullptr;
    return new FocusProxyAccessible(widget);
}

} // namespace

FocusProxyAccessible::FocusProxyAccessible(QWidget* widget)
    : QAccessibleWidget(widget)
{ }

void FocusProxyAccessible::install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(focusProxyFactory);
}

QAccessible::State FocusProxyAccessible::state() const
{
    QAccessible::State st = QAccessibleWidget::state();
    // The proxy says it has the focus; this widget only passes the keys on, as long as it has a proxy.
    if (widget()->focusProxy())
        st.focused = false;
    return st;
}

} // namespace zv
