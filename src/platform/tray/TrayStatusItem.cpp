#include "TrayStatusItem.h"

#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace zv {

namespace {

const QString symbolPath = QStringLiteral(":/tray/lumeno-zivadari-tray.svg");

// A grey, faded copy: a dimmed icon must read as "off" on light and dark panels alike.
QPixmap faded(const QPixmap& source)
{
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 45 / 100);
        }
    }
    QPixmap out = QPixmap::fromImage(image);
    out.setDevicePixelRatio(source.devicePixelRatio());
    return out;
}

} // namespace

TrayStatusItem::TrayStatusItem(QObject* parent)
    : QObject(parent)
{ }

TrayStatusItem::~TrayStatusItem()
{
    delete m_tray;
}

QIcon TrayStatusItem::symbol(bool dimmed)
{
    const QIcon source(symbolPath);
    if (!dimmed)
        return source;
    QIcon icon;
    for (int side : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(faded(source.pixmap(side, side)));
    return icon;
}

void TrayStatusItem::install(const QString& toolTip, const QString& accessibleName, MenuFiller fillMenu)
{
    if (m_tray)
        return;
    m_fillMenu = std::move(fillMenu);
    m_menu = std::make_unique<QMenu>();
    m_menu->setObjectName(QStringLiteral("statusMenu"));
    m_menu->setAccessibleName(accessibleName);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &TrayStatusItem::fillMenu);
    m_tray = new QSystemTrayIcon(symbol(m_dimmed));
    m_tray->setObjectName(QStringLiteral("statusItem"));
    m_tray->setToolTip(toolTip);
    m_tray->setContextMenu(m_menu.get());
    // Qt opens the context menu on a right click only; a left click opens it too, as people expect of this icon.
    connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger)
            showMenuAtPointer();
    });
    m_tray->show();
}

bool TrayStatusItem::isShown() const
{
    return m_tray && m_tray->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayStatusItem::setDimmed(bool dimmed)
{
    if (m_dimmed == dimmed)
        return;
    m_dimmed = dimmed;
    if (m_tray)
        m_tray->setIcon(symbol(dimmed));
}

void TrayStatusItem::fillMenu()
{
    m_menu->clear();
    if (m_fillMenu)
        m_fillMenu(*m_menu);
}

void TrayStatusItem::showMenuAtPointer()
{
    if (!m_menu->isVisible())
        m_menu->popup(QCursor::pos());
}

} // namespace zv
