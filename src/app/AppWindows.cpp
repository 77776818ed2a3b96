#include "AppWindows.h"

#include "WindowForeground.h"

#include "core/Defaults.h"
#include "uikit/UXWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace zv {

namespace {

//: Title of the About window
QString aboutTitle()
{
    return QObject::tr("About Zivadari");
}

} // namespace

AppWindows::AppWindows(WindowForeground& foreground, Defaults& defaults, Ports views, QObject* parent)
    : QObject(parent)
    , m_foreground(foreground)
    , m_defaults(defaults)
    , m_views(std::move(views))
{ }

AppWindows::~AppWindows()
{
    // The Help frame is kept when the program ends with the window still open.
    if (QWidget* help = window(helpKey); help && help->isVisible())
        m_defaults.set(helpFrameKey, help->saveGeometry());
    qDeleteAll(m_windows);
}

void AppWindows::showAbout()
{
    show(aboutKey);
}

void AppWindows::showReview()
{
    show(reviewKey);
}

void AppWindows::showHelp()
{
    show(helpKey);
}

void AppWindows::closeReview()
{
    if (QWidget* review = window(reviewKey))
        review->close();
}

void AppWindows::show(const QString& key)
{
    QWidget* window = m_windows.value(key);
    if (!window)
        window = make(key);
    if (!window->isVisible())
        m_foreground.enterForeground();
    m_foreground.showWindow(window);
}

QWidget* AppWindows::make(const QString& key)
{
    auto* window = new UXWindow;
    window->setObjectName(key + QStringLiteral("Window"));
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeContent(key));
    if (key == helpKey) {
        //: Title of the Help window
        window->setWindowTitle(tr("Zivadari Help"));
    } else {
        window->setWindowTitle(key == aboutKey ? aboutTitle() :
                                               //: Title of the review window
                                   tr("Write a Review"));
        // Sized by its content, neither resizable nor minimizable.
        window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    window->installEventFilter(this);
    window->adjustSize();
    if (key == helpKey)
        window->resize(helpSize);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    if (key == helpKey)
        restoreHelpFrame(window);
    m_windows.insert(key, window);
    return window;
}

QWidget* AppWindows::makeContent(const QString& key)
{
    QWidget* content = nullptr;
    if (key == aboutKey && m_views.about)
        content = m_views.about();
    else if (key == helpKey && m_views.help)
        content = m_views.help();
    else if (key == reviewKey && m_views.review)
        content = m_views.review([this] { closeReview(); });
    return content ? content : new QWidget;
}

void AppWindows::restoreHelpFrame(QWidget* window)
{
    if (const std::optional<QByteArray> frame = m_defaults.bytesValue(helpFrameKey))
        window->restoreGeometry(*frame);
}

bool AppWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && static_cast<QWidget*>(watched)->isVisible()) {
        if (watched == window(helpKey))
            m_defaults.set(helpFrameKey, static_cast<QWidget*>(watched)->saveGeometry());
        m_foreground.leaveForeground();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace zv
