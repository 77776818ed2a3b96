#include "ReviewWindow.h"

#include "ReviewView.h"
#include "ServiceViews.h"

#include "uikit/UXWindow.h"

#include <QVBoxLayout>

namespace zv {

ReviewWindow::ReviewWindow(Review& review, ServiceEnvironment environment)
    : m_review(review)
    , m_environment(std::move(environment))
{ }

ReviewWindow::~ReviewWindow() = default;

UXWindow* ReviewWindow::make()
{
    if (m_window)
        return m_window.get();
    m_window = std::make_unique<UXWindow>();
    m_window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_window->setObjectName(QStringLiteral("reviewWindow"));
    m_window->setWindowTitle(ServiceViews::tr("Write a Review", "Review window: its window title"));
    m_view = new ReviewView(m_review, m_environment, [this] { close(); });
    auto* layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    return m_window.get();
}

void ReviewWindow::show()
{
    const bool first = !m_window;
    make();
    m_window->adjustSize();
    if (first)
        ServiceViews::centreOnScreen(m_window.get());
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void ReviewWindow::close()
{
    if (m_window)
        m_window->close();
}

} // namespace zv
