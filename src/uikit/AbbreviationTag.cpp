#include "AbbreviationTag.h"

#include "UXTheme.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zv {

AbbreviationTag::AbbreviationTag(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setObjectName(QStringLiteral("abbreviationTag"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    UXTheme::shared().follow(this, [this](const UXColors&) { update(); });
}

void AbbreviationTag::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QFont AbbreviationTag::font()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(fontSize);
    return font;
}

QSize AbbreviationTag::sizeHint() const
{
    return sizeFor(m_text);
}

QSize AbbreviationTag::sizeFor(const QString& text)
{
    const QFontMetricsF metrics(font());
    const double width = metrics.horizontalAdvance(text) + 2 * horizontalPadding;
    const double height = metrics.height() + 2 * verticalPadding;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QString AbbreviationTag::elided(const QString& text, double width)
{
    if (sizeFor(text).width() <= width)
        return text;
    return QFontMetricsF(font()).elidedText(text, Qt::ElideRight, std::max(0.0, width - 2 * horizontalPadding - 1));
}

void AbbreviationTag::paint(QPainter& painter, const QRectF& rect, const QString& text, const QColor& accent)
{
    QColor fill = accent;
    fill.setAlphaF(float(fillOpacity));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, cornerRadius, cornerRadius);
    painter.fillPath(shape, fill);
    painter.setFont(font());
    painter.setPen(accent);
    painter.drawText(rect.adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                     Qt::AlignCenter | Qt::TextSingleLine, text);
    painter.restore();
}

void AbbreviationTag::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_text, UXTheme::shared().colors().accent);
}

} // namespace zv
