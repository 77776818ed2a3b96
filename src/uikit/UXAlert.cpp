#include "UXAlert.h"

#include "UXSymbols.h"
#include "UXTheme.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QPushButton>

namespace zv {

namespace {

// The application's style with one answer changed: the order of dialog buttons.
class DesktopButtonOrder final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        const int answer = QProxyStyle::styleHint(hint, option, widget, returned);
        if (hint == SH_DialogButtonLayout && answer == QDialogButtonBox::WinLayout)
            return QDialogButtonBox::GnomeLayout;
        return answer;
    }
};

} // namespace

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
    if (auto* buttons = findChild<QDialogButtonBox*>())
        orderButtonsAsTheDesktop(*buttons);
}

QPushButton* UXAlert::addOkButton()
{
    //: The button of an alert that only tells something
    QPushButton* ok = addButton(tr("OK"), QMessageBox::AcceptRole);
    setDefaultButton(ok);
    return ok;
}

void UXAlert::orderButtonsAsTheDesktop(QDialogButtonBox& box)
{
    // A proxy of the application's style, owned by the box; the buttons keep the application's style itself.
    auto* style = new DesktopButtonOrder;
    style->setParent(&box);
    box.setStyle(style);
}

QPushButton* UXAlert::addDestructiveButton(const QString& title)
{
    // Laid out as the affirmative button it is ("Delete" answers "Delete this?"): in the desktop's order the
    // destructive role would put it at the far left, away from where the answer is looked for.
    QPushButton* button = addButton(title, QMessageBox::AcceptRole);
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
