#include "SelfUpdateWindow.h"

#include "SelfUpdate.h"
#include "SelfUpdateView.h"
#include "ServiceViews.h"

#include <QVBoxLayout>

namespace zv {

SelfUpdateWindow::SelfUpdateWindow() = default;
SelfUpdateWindow::~SelfUpdateWindow() = default;

void SelfUpdateWindow::make()
{
    m_window = std::make_unique<QWidget>(
        nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    m_window->setObjectName(QStringLiteral("selfUpdatePanel"));
    m_window->setWindowTitle(ServiceViews::tr("Zivadari Update", "Update panel: its window title"));
    QPointer<SelfUpdate> update = m_update;
    auto* view = new SelfUpdateView(
        update->progress(),
        [update] {
            if (update)
                update->cancel();
        },
        [update] {
            if (update)
                update->restart();
        });
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Escape and Return reach the view's buttons whatever has the focus.
    view->setFocusPolicy(Qt::StrongFocus);
    m_window->setFocusProxy(view);
    m_window->setFixedSize(SelfUpdateView::width, SelfUpdateView::height);
}

void SelfUpdateWindow::open()
{
    if (!m_update)
        return;
    if (!m_window)
        make();
    ServiceViews::centreOnScreen(m_window.get());
    m_window->show();
    raise();
}

void SelfUpdateWindow::close()
{
    if (m_window)
        m_window->hide();
}

void SelfUpdateWindow::raise()
{
    if (!m_window)
        return;
    m_window->raise();
    m_window->activateWindow();
}

} // namespace zv
