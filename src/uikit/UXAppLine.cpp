#include "UXAppLine.h"

#include "UXFont.h"
#include "UXTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zv {

UXAppLine::UXAppLine(const UXFooter& footer, double fontSize, QWidget* parent)
    : QWidget(parent)
    , m_footer(footer)
{
    setObjectName(QStringLiteral("appLine"));
    setFont(UXFont::system(fontSize));
    setAccessibleName(footer.appName + QLatin1Char(' ') + footer.version);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize UXAppLine::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double width = margins.left() + iconSize + spacing + metrics.horizontalAdvance(m_footer.appName) + spacing +
        metrics.horizontalAdvance(m_footer.version) + margins.right();
    const double line = std::max<double>(iconSize, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(line)) + margins.top() + margins.bottom()};
}

void UXAppLine::paintEvent(QPaintEvent*)
{
    const UXTheme& theme = UXTheme::shared();
    const QColor color = theme.colors().secondaryText;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF line = QRectF(rect()).marginsRemoved(margins.toMarginsF());
    const QRectF icon(line.left(), line.center().y() - iconSize / 2.0, iconSize, iconSize);
    if (m_footer.appIcon) {
        const QPixmap pixmap = m_footer.appIcon(theme.isDark());
        if (!pixmap.isNull()) {
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(icon, 4, 4);
            painter.setClipPath(clip);
            painter.drawPixmap(icon, pixmap, QRectF(pixmap.rect()));
            painter.restore();
        }
    }
    const QFontMetricsF metrics(font());
    painter.setFont(font());
    painter.setPen(color);
    const QRectF name(icon.right() + spacing, line.top(), metrics.horizontalAdvance(m_footer.appName) + 1,
                      line.height());
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_footer.appName);
    painter.setOpacity(0.75);
    painter.drawText(QRectF(name.left() + metrics.horizontalAdvance(m_footer.appName) + spacing, line.top(),
                            line.width(), line.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_footer.version);
}

} // namespace zv
