#include "UXNavRow.h"

#include "UXAttentionDot.h"
#include "UXFocusRing.h"
#include "UXFont.h"
#include "UXSymbols.h"
#include "UXTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

// The dot sits 6 points after the title: the row's spacing of 8 less 2.
constexpr int dotGap = UXNavRow::spacing - 2;

} // namespace

UXNavRow::UXNavRow(const UXSection& section, QWidget* parent)
    : QAbstractButton(parent)
    , m_section(section)
{
    m_hover = new UXHover(this);
    setObjectName(QStringLiteral("nav"));
    setText(section.title);
    setFocusPolicy(Qt::NoFocus);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(section.title);
    if (section.attention) {
        m_dot = new UXAttentionDot(*section.attention, this);
        if (const auto value = section.attention->value())
            setAccessibleDescription(*value);
    }
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void UXNavRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    placeDot();
    update();
}

QColor UXNavRow::fill(bool selected, bool hovered)
{
    const UXColors colors = UXTheme::shared().colors();
    if (selected) {
        QColor accent = colors.accent;
        accent.setAlphaF(0.16f);
        return accent;
    }
    return hovered ? colors.hover : QColor(Qt::transparent);
}

void UXNavRow::paintFill(QPainter& painter, const QRectF& rect, bool selected, bool hovered)
{
    const QColor color = fill(selected, hovered);
    if (color.alpha() == 0)
        return;
    QPainterPath shape;
    shape.addRoundedRect(rect, 8, 8);
    painter.fillPath(shape, color);
}

QColor UXNavRow::backgroundColor() const
{
    return fill(m_selected, m_hover->isHovered());
}

QFont UXNavRow::titleFont() const
{
    return UXFont::system(14, m_selected ? QFont::DemiBold : QFont::Normal);
}

QSize UXNavRow::sizeHint() const
{
    const double title = QFontMetricsF(titleFont()).horizontalAdvance(text());
    const double dot = m_dot ? dotGap + UXAttentionDot::size : 0;
    return {int(std::ceil(2 * padding + iconFrame + spacing + title + dot)), height};
}

// The title's room: up to the trailing padding, less the dot's when there is one.
QRectF UXNavRow::titleRect() const
{
    const double left = padding + iconFrame + spacing;
    const double dot = m_dot ? dotGap + UXAttentionDot::size : 0;
    const double room = std::max(0.0, width() - padding - dot - left);
    const double title = QFontMetricsF(titleFont()).horizontalAdvance(text());
    return QRectF(left, 0, std::min(room, title), height);
}

void UXNavRow::placeDot()
{
    if (!m_dot)
        return;
    const QRectF title = titleRect();
    m_dot->move(int(std::round(title.right() + dotGap)), (height - UXAttentionDot::size) / 2);
}

void UXNavRow::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFill(painter, QRectF(rect()), m_selected, m_hover->isHovered());

    UXSymbols::paint(painter, QRectF(padding, (height - iconFrame) / 2.0, iconFrame, iconFrame), m_section.symbol, 14,
                     colors.accent);
    const QRectF title = titleRect();
    painter.setFont(titleFont());
    painter.setPen(colors.text);
    const QString shown = QFontMetricsF(painter.font()).elidedText(text(), Qt::ElideRight, title.width() + 0.5);
    painter.drawText(title.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    if (showsFocusRing()) {
        const double inset = UXFocusRing::width / 2;
        UXFocusRing::paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset), 8);
    }
}

void UXNavRow::setListFocused(bool focused)
{
    if (m_listFocused == focused)
        return;
    m_listFocused = focused;
    update();
}

void UXNavRow::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeDot();
}

} // namespace zv
