#include "ScrollAreaAccessible.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include <utility>

namespace zv {

namespace {

// Qt asks the factories for each class name of an object, the most derived first, so item views, text edits and
// the like have met their own interfaces before the walk up reaches these two names.
QAccessibleInterface* scrollAreaFactory(const QString& className, QObject* object)
{
    if (className != QLatin1String("QScrollArea") && className != QLatin1String("QAbstractScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QAbstractScrollArea*>(object);
    return area ? new ScrollAreaAccessible(area) : nullptr;
}

} // namespace

ScrollAreaAccessible::ScrollAreaAccessible(QAbstractScrollArea* area)
    : QAccessibleWidget(area, QAccessible::Client)
{ }

void ScrollAreaAccessible::install()
{
    static bool installed = false;
    if (!std::exchange(installed, true))
        QAccessible::installFactory(scrollAreaFactory);
}

QAbstractScrollArea* ScrollAreaAccessible::area() const
{
    return static_cast<QAbstractScrollArea*>(object());
}

bool ScrollAreaAccessible::isValid() const
{
    return QAccessibleWidget::isValid() && area()->viewport();
}

QWidgetList ScrollAreaAccessible::parts() const
{
    QWidgetList list;
    if (QWidget* viewport = area()->viewport())
        list.append(viewport);
    for (const QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
        if (bar && bar->isVisible())
            list.append(bar->parentWidget());
    }
    if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible())
        list.append(corner);
    return list;
}

int ScrollAreaAccessible::childCount() const
{
    return int(parts().size());
}

QAccessibleInterface* ScrollAreaAccessible::child(int index) const
{
    const QWidgetList list = parts();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int ScrollAreaAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child || !child->object())
        return -1;
    return int(parts().indexOf(qobject_cast<QWidget*>(child->object())));
}

} // namespace zv
