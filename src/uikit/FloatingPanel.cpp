#include "FloatingPanel.h"

#include "UXTheme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace zv {

namespace {

QPainterPath outline(const QSize& size)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size).adjusted(0.5, 0.5, -0.5, -0.5), FloatingPanel::cornerRadius,
                        FloatingPanel::cornerRadius);
    return path;
}

// The panel's edge, on top of its content: the views inside fill the panel to its border.
class PanelEdge final : public QWidget
{
public:
    explicit PanelEdge(QWidget* panel)
        : QWidget(panel)
    {
        setObjectName(QStringLiteral("panelEdge"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        UXTheme::shared().follow(this, [this](const UXColors&) { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const UXColors colors = UXTheme::shared().colors();
        // A touch stronger than a separator: the edge must show over a window of the panel's own colour.
        QColor edge = colors.secondaryText;
        edge.setAlphaF(0.45f);
        painter.setPen(QPen(edge, 1));
        painter.drawPath(outline(size()));
    }
};

} // namespace

FloatingPanel::FloatingPanel(QSize size, WindowFocus* focus, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_focus(focus)
    , m_edge(new PanelEdge(this))
{
    setFixedSize(size);
    setAttribute(Qt::WA_QuitOnClose, false);
    m_edge->setGeometry(rect());
    QPainterPath shape;
    shape.addRoundedRect(QRectF(QPointF(0, 0), size), cornerRadius, cornerRadius);
    setMask(QRegion(shape.toFillPolygon().toPolygon()));
    UXTheme::shared().follow(this, [this](const UXColors&) { update(); });
}

void FloatingPanel::showEvent(QShowEvent* event)
{
    // The views are added after the edge: it goes back on top of them.
    m_edge->raise();
    QWidget::showEvent(event);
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
    // Solid where the original is translucent; the edge is drawn over the content.
    QPainter(this).fillRect(rect(), UXTheme::shared().colors().background);
}

} // namespace zv
