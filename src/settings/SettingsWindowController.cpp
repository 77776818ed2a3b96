#include "SettingsWindowController.h"

#include "SettingsNavigation.h"
#include "SyncSettingsSwitch.h"

#include "core/Defaults.h"
#include "uikit/UXWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {

SettingsWindowController::SettingsWindowController(Deps deps, Ports ports, QObject* parent)
    : QObject(parent)
    , m_deps(deps)
    , m_ports(std::move(ports))
{ }

SettingsWindowController::~SettingsWindowController()
{
    // The frame is kept also when the program ends with the window open.
    if (m_window && m_window->isVisible())
        saveFrame();
    delete m_window;
}

QSize SettingsWindowController::contentSize(int sidebarWidth, int librarySidebarWidth)
{
    return {std::max(librarySidebarWidth, smallestLibrarySidebar) + pageWidth + sidebarWidth, height};
}

QSize SettingsWindowController::minimumContentSize(int sidebarWidth, int librarySidebarWidth)
{
    return {std::max(librarySidebarWidth, smallestLibrarySidebar) + minimumPageWidth + sidebarWidth, minimumHeight};
}

void SettingsWindowController::show(std::optional<SettingsSection> section)
{
    if (section)
        m_deps.navigation.setSection(*section);
    if (!m_window)
        makeWindow();
    if (!m_window->isVisible() && m_ports.enterForeground)
        m_ports.enterForeground();
    if (m_ports.showWindow)
        m_ports.showWindow(m_window);
    else
        m_window->show();
}

void SettingsWindowController::showLibrary()
{
    if (m_ports.selectFirstSnippet)
        m_ports.selectFirstSnippet();
    show(SettingsSection::Snippets);
}

void SettingsWindowController::closeWindow()
{
    if (m_window)
        m_window->close();
}

void SettingsWindowController::makeWindow()
{
    m_window = new UXWindow;
    m_window->setObjectName(QStringLiteral("settingsWindow"));
    //: Title of the settings window
    m_window->setWindowTitle(QCoreApplication::translate("SettingsWindow", "Zivadari"));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_ports.installMenus) {
        auto* bar = new QMenuBar(m_window);
        bar->setObjectName(QStringLiteral("settingsMenuBar"));
        m_ports.installMenus(*bar);
        layout->setMenuBar(bar);
    }
    QWidget* root = m_ports.makeRoot ? m_ports.makeRoot([this] { closeWindow(); }) : new QWidget;
    root->setMinimumSize(minimumContentSize(m_deps.sidebarWidth, m_deps.librarySidebarWidth));
    layout->addWidget(root);
    m_window->installEventFilter(this);
    m_deps.syncSwitch.setWindow(m_window);
    placeWindow();
}

void SettingsWindowController::placeWindow()
{
    const QSize content = contentSize(m_deps.sidebarWidth, m_deps.librarySidebarWidth);
    const int menuHeight = m_window->layout()->menuBar() ? m_window->layout()->menuBar()->sizeHint().height() : 0;
    m_window->resize(content.width(), content.height() + menuHeight);
    if (const std::optional<QByteArray> frame = m_deps.defaults.bytesValue(frameKey);
        frame && m_window->restoreGeometry(*frame))
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center() - m_window->rect().center());
}

void SettingsWindowController::saveFrame()
{
    m_deps.defaults.set(frameKey, m_window->saveGeometry());
}

bool SettingsWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Close && m_window->isVisible()) {
        saveFrame();
        if (m_ports.leaveForeground)
            m_ports.leaveForeground();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zv
