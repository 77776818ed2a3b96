#include "PermissionWindow.h"

#include "WindowForeground.h"

#include "core/Defaults.h"
#include "uikit/UXWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace zv {

PermissionWindow::PermissionWindow(WindowForeground& foreground, Defaults& defaults,
                                   std::function<QWidget*(std::function<void()> close)> makeView, QObject* parent)
    : QObject(parent)
    , m_foreground(foreground)
    , m_defaults(defaults)
    , m_makeView(std::move(makeView))
{ }

PermissionWindow::~PermissionWindow()
{
    delete m_window;
}

void PermissionWindow::show()
{
    if (!m_window) {
        auto* window = new UXWindow;
        window->setObjectName(QStringLiteral("welcomeWindow"));
        //: Welcome guide title and window title; do not translate the application's name
        window->setWindowTitle(tr("Welcome to Zivadari"));
        window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        layout->addWidget(m_makeView([this] { close(); }));
        window->installEventFilter(this);
        window->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            window->move(screen->availableGeometry().center() - window->rect().center());
        m_window = window;
    }
    if (!m_window->isVisible())
        m_foreground.enterForeground();
    m_foreground.showWindow(m_window);
}

void PermissionWindow::close()
{
    if (m_window)
        m_window->close();
}

bool PermissionWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close)
        closed();
    return QObject::eventFilter(watched, event);
}

void PermissionWindow::closed()
{
    m_defaults.set(hasSeenWelcomeKey, true);
    if (m_window->isVisible())
        m_foreground.leaveForeground();
    // After the close has run its course; the view's poll stops with it.
    m_window->deleteLater();
    m_window = nullptr;
}

} // namespace zv
