#include "UXAlert.h"

#include "UXSymbols.h"
#include "UXTheme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace zv {

UXAlert::UXAlert(const QString& message, const QString& informativeText, QWidget* parent, Sign sign)
    : QMessageBox(parent)
{
    setWindowTitle(QStringLiteral("Lumeno Zivadari"));
    setTextFormat(Qt::PlainText);
    setText(message);
    setInformativeText(informativeText);
    if (sign == Sign::Warning)
        setIcon(QMessageBox::Warning);
    else
        setIconPixmap(appIcon(iconSize));
    emphasiseMessage();
}

QPushButton* UXAlert::addDestructiveButton(const QString& title)
{
    QPushButton* button = addButton(title, QMessageBox::DestructiveRole);
    button->setProperty("destructive", true);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, UXTheme::shared().colors().destructive);
    button->setPalette(palette);
    return button;
}

void UXAlert::emphasiseMessage()
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
    }
    if (auto* informative = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setMinimumWidth(informativeWidth);
}

QPixmap UXAlert::appIcon(int size, qreal devicePixelRatio)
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

} // namespace zv
