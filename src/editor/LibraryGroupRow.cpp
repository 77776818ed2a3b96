#include "LibraryGroupRow.h"

#include "uikit/UXFont.h"
#include "uikit/UXNavRow.h"
#include "uikit/UXSymbols.h"
#include "uikit/UXTheme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zv {

namespace {

QFont titleFont(bool selected)
{
    return UXFont::system(13, selected ? QFont::DemiBold : QFont::Normal);
}

QFont countFont()
{
    return UXFont::system(12);
}

} // namespace

LibraryGroupRow::LibraryGroupRow(const QString& title, const QString& symbol, qint64 count, QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
    , m_count(count)
{
    m_hover = new UXHover(this);
    setText(title);
    setAccessibleName(title);
    setFocusPolicy(Qt::NoFocus);
    setMinimumHeight(minimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    connect(&UXTheme::shared(), &UXTheme::changed, this, qOverload<>(&QWidget::update));
}

void LibraryGroupRow::setTitle(const QString& title)
{
    if (title == text())
        return;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
}

void LibraryGroupRow::setCount(qint64 count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

void LibraryGroupRow::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setAccessibleDescription(selected ? tr("selected") : QString());
    update();
}

QString LibraryGroupRow::countText() const
{
    return QLocale().toString(m_count);
}

QColor LibraryGroupRow::backgroundColor() const
{
    return UXNavRow::fill(m_selected, m_hover->isHovered());
}

QSize LibraryGroupRow::sizeHint() const
{
    const double title = QFontMetricsF(titleFont(m_selected)).horizontalAdvance(text());
    const double count = QFontMetricsF(countFont()).horizontalAdvance(countText());
    return {int(std::ceil(2 * padding + iconFrame + spacing + title + spacing + 4 + count)), minimumHeight};
}

void LibraryGroupRow::paintEvent(QPaintEvent*)
{
    const UXColors colors = UXTheme::shared().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    UXNavRow::paintFill(painter, QRectF(rect()), m_selected, m_hover->isHovered());
    const QRectF icon(padding, 0, iconFrame, height());
    UXSymbols::paint(painter, icon, m_symbol, 13, colors.accent);

    const QString count = countText();
    const QFontMetricsF countMetrics(countFont());
    const double countWidth = countMetrics.horizontalAdvance(count);
    const QRectF countRect(width() - padding - countWidth, 0, countWidth, height());
    painter.setFont(countFont());
    painter.setPen(colors.secondaryText);
    painter.drawText(countRect, Qt::AlignVCenter | Qt::AlignRight, count);

    const double left = padding + iconFrame + spacing;
    const double room = std::max(0.0, countRect.left() - 4 - left);
    const QFont font = titleFont(m_selected);
    painter.setFont(font);
    painter.setPen(colors.text);
    const QString title = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, room);
    painter.drawText(QRectF(left, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
}

QStringList LibraryGroupRow::droppedIds(const QMimeData* mime)
{
    if (!mime || !mime->hasText())
        return {};
    QStringList ids;
    for (const QString& line : mime->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QString id = line.trimmed();
        if (!id.isEmpty())
            ids.push_back(id);
    }
    return ids;
}

void LibraryGroupRow::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void LibraryGroupRow::dropEvent(QDropEvent* event)
{
    const QStringList ids = droppedIds(event->mimeData());
    event->acceptProposedAction();
    Q_EMIT idsDropped(ids);
}

} // namespace zv
