#include "FloatingPanel.h"

#include "UXTheme.h"

#include <QKeyEvent>
#include <QPainter>

namespace zv {

FloatingPanel::FloatingPanel(QSize size, WindowFocus* focus, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_focus(focus)
{
    setFixedSize(size);
    setAttribute(Qt::WA_QuitOnClose, false);
    UXTheme::shared().follow(this, [this](const UXColors&) { update(); });
}

void FloatingPanel::present(QPoint topLeft)
{
    if (m_focus) {
        const auto active = m_focus->activeWindow();
        // Showing the panel again while it is open must not make it its own previous window.
        if (!isVisible() || (active && *active != WindowFocus::WindowId(winId())))
            m_previous = active;
    }
    move(topLeft);
    show();
    raise();
    activateWindow();
    // Asked on every showing: a window manager forgets a hidden window's workspaces.
    if (m_focus)
        m_focus->showOnAllDesktops(WindowFocus::WindowId(winId()));
}

void FloatingPanel::dismiss()
{
    hide();
    if (m_focus && m_previous)
        m_focus->activate(*m_previous);
}

void FloatingPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FloatingPanel::changeEvent(QEvent* event)
{
    // Another window became active (a click into another application): the panel steps aside.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        hide();
    QWidget::changeEvent(event);
}

void FloatingPanel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    Q_EMIT hidden();
}

void FloatingPanel::paintEvent(QPaintEvent*)
{
    // Solid where the original is translucent; a hairline keeps the edge visible over a window of the same colour.
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.fillRect(rect(), colors.background);
    painter.setPen(colors.separator);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace zv
