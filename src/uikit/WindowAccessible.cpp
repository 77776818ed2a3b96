#include "WindowAccessible.h"

#include <QAccessibleWidget>
#include <QWidget>

#include <utility>

namespace zv::WindowAccessible {

namespace {

// Qt asks the factories for each class name of an object, the most derived first: dialogs, main windows and menus
// have met their own interfaces before the walk up reaches the plain widget. Tool tips and pop-ups are no windows
// a user moves between.
QAccessibleInterface* windowFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QWidget"))
        return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || !widget->isWindow())
        return nullptr;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool: // the floating panels
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
    case Qt::Sheet:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

} // namespace

void install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(windowFactory);
}

} // namespace zv::WindowAccessible
