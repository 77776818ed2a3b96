#include "UXHover.h"

#include <QEvent>
#include <QWidget>

namespace zv {

UXHover::UXHover(QWidget* widget)
    : QObject(widget)
    , m_widget(widget)
{
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

bool UXHover::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
        setHovered(m_widget->isEnabled());
        break;
    case QEvent::Leave:
    case QEvent::Hide:
    case QEvent::ContextMenu:
    case QEvent::WindowDeactivate:
        setHovered(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void UXHover::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_widget->update();
}

} // namespace zv
