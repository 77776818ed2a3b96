#include "UXWindow.h"

#include "UXTheme.h"

#include <QKeyEvent>

namespace zv {

UXWindow::UXWindow(std::function<bool()> shouldClose, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_shouldClose(std::move(shouldClose))
{
    setAutoFillBackground(true);
    UXTheme::shared().follow(this, [this](const UXColors& colors) {
        QPalette p = palette();
        p.setColor(QPalette::Window, colors.background);
        setPalette(p);
    });
}

void UXWindow::keyPressEvent(QKeyEvent* event)
{
    const auto chords = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier;
    if (event->key() != Qt::Key_Escape || (event->modifiers() & chords)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    if (m_shouldClose && !m_shouldClose())
        return;
    close();
}

} // namespace zv
