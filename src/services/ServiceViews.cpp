#include "ServiceViews.h"

#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScreen>
#include <QWidget>

namespace zv {

QPixmap ServiceViews::appIcon(int size, qreal devicePixelRatio)
{
    const QIcon windowIcon = QGuiApplication::windowIcon();
    if (!windowIcon.isNull())
        return windowIcon.pixmap(QSize(size, size), devicePixelRatio);
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    const UXColors colors = UXTheme::shared().colors();
    painter.fillPath(shape, colors.accentFill);
    UXSymbols::paint(painter, QRectF(0, 0, size, size), QStringLiteral("curlybraces"), size * 0.6, colors.onAccent);
    return pixmap;
}

QProgressBar* ServiceViews::busyIndicator()
{
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("busyIndicator"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(48, 6);
    return bar;
}

void ServiceViews::centreOnScreen(QWidget* window)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), window->size());
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace zv
