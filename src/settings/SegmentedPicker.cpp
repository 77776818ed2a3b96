#include "SegmentedPicker.h"

#include "uikit/UXFocusRing.h"
#include "uikit/UXFont.h"
#include "uikit/UXTheme.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zv {

SegmentedPicker::SegmentedPicker(const QStringList& titles, QWidget* parent)
    : QWidget(parent)
    , m_titles(titles)
{
    setFont(UXFont::system(13));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void SegmentedPicker::setSelectedIndex(int index)
{
    if (index == m_selected)
        return;
    const int previous = std::exchange(m_selected, index);
    update();
    announceSelection(previous);
}

void SegmentedPicker::announceSelection(int previous)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(this);
    if (!picker)
        return;
    QAccessible::State checked;
    checked.checked = true;
    for (const int index : {previous, m_selected}) {
        if (QAccessibleInterface* segment = picker->child(index)) {
            QAccessibleStateChangeEvent event(segment, checked);
            QAccessible::updateAccessibility(&event);
        }
    }
    if (hasFocus())
        if (QAccessibleInterface* segment = picker->child(m_selected)) {
            QAccessibleEvent event(segment, QAccessible::Focus);
            QAccessible::updateAccessibility(&event);
        }
}

void SegmentedPicker::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The chosen segment has the keyboard, as a radio button in a group has it.
    if (QAccessible::isActive())
        if (QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(this))
            if (QAccessibleInterface* segment = picker->child(m_selected)) {
                QAccessibleEvent focused(segment, QAccessible::Focus);
                QAccessible::updateAccessibility(&focused);
            }
}

int SegmentedPicker::segmentWidth(int index) const
{
    return int(std::ceil(UXFont::width(m_titles.value(index), font()))) + 2 * padding;
}

QRect SegmentedPicker::segmentRect(int index) const
{
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += segmentWidth(i);
    return QRect(x, 0, segmentWidth(index), height);
}

QSize SegmentedPicker::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < m_titles.size(); ++i)
        width += segmentWidth(i);
    return {width, height};
}

void SegmentedPicker::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 6, 6);
    painter.fillPath(outline, colors.surface);
    painter.setClipPath(outline);
    for (int i = 0; i < m_titles.size(); ++i) {
        const QRect segment = segmentRect(i);
        if (i == m_selected)
            painter.fillRect(segment, colors.accentFill);
        else if (i > 0 && i - 1 != m_selected)
            painter.fillRect(QRectF(segment.left(), 5, 1, height - 10), colors.separator);
        painter.setPen(i == m_selected ? colors.onAccent : colors.text);
        painter.drawText(segment, Qt::AlignCenter, m_titles.at(i));
    }
    painter.setClipping(false);
    painter.setPen(QPen(colors.separator, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    UXFocusRing::paintWithin(painter, *this, QRectF(rect()), 6);
}

void SegmentedPicker::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_titles.size(); ++i)
        if (segmentRect(i).contains(event->position().toPoint()))
            choose(i);
}

void SegmentedPicker::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left && m_selected > 0)
        choose(m_selected - 1);
    else if (event->key() == Qt::Key_Right && m_selected + 1 < m_titles.size())
        choose(m_selected + 1);
    else
        QWidget::keyPressEvent(event);
}

void SegmentedPicker::choose(int index)
{
    setSelectedIndex(index);
    Q_EMIT chosen(index);
}

} // namespace zv
