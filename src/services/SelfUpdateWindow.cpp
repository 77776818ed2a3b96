#include "SelfUpdateWindow.h"

#include "SelfUpdate.h"
#include "SelfUpdateView.h"
#include "ServiceViews.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace zv {

namespace {

// The panel has no close control, but the window manager may still close it: that cancels the update the way
// the Cancel button does, and is refused once the program is being replaced, so no update goes on unseen.
class PanelWindow final : public QWidget
{
public:
    explicit PanelWindow(QPointer<SelfUpdate> update)
        : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
        , m_update(std::move(update))
    { }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_update || !m_update->isPanelOpen()) {
            event->accept();
        } else if (m_update->canCancel()) {
            event->accept();
            m_update->cancel();
        } else {
            event->ignore();
        }
    }

private:
    QPointer<SelfUpdate> m_update;
};

} // namespace

SelfUpdateWindow::SelfUpdateWindow() = default;
SelfUpdateWindow::~SelfUpdateWindow() = default;

void SelfUpdateWindow::make()
{
    QPointer<SelfUpdate> update = m_update;
    m_window = std::make_unique<PanelWindow>(update);
    m_window->setObjectName(QStringLiteral("selfUpdatePanel"));
    m_window->setWindowTitle(ServiceViews::tr("Zivadari Update", "Update panel: its window title"));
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
    // A panel the desktop minimised or hid comes back with the update it shows.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace zv
