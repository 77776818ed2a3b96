#include "SnippetRowDelegate.h"

#include "SnippetListModel.h"
#include "uikit/UXFont.h"
#include "uikit/UXTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zv {

SnippetRowDelegate::SnippetRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
    m_tag.setAttribute(Qt::WA_DontShowOnScreen);
}

QFont SnippetRowDelegate::titleFont()
{
    return UXFont::system(13, QFont::Medium);
}

QFont SnippetRowDelegate::previewFont()
{
    return UXFont::system(12);
}

QSize SnippetRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    const double title = std::max(QFontMetricsF(titleFont()).height(), double(m_tag.sizeHint().height()));
    const double preview = 2 * QFontMetricsF(previewFont()).lineSpacing();
    return {200, int(std::ceil(2 * rowPadding + title + lineSpacing + preview)) + 6};
}

namespace {

// Lays the preview out on at most two lines, the second cut with an ellipsis when more would follow.
void drawPreview(QPainter& painter, const QString& text, const QFont& font, const QRectF& rect)
{
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    if (!first.isValid()) {
        layout.endLayout();
        return;
    }
    first.setLineWidth(rect.width());
    first.setPosition(QPointF(0, 0));
    QTextLine second = layout.createLine();
    const int secondStart = second.isValid() ? second.textStart() : -1;
    layout.endLayout();
    first.draw(&painter, rect.topLeft());
    if (secondStart >= 0) {
        const QString rest = metrics.elidedText(text.mid(secondStart), Qt::ElideRight, rect.width());
        painter.drawText(QPointF(rect.left(), rect.top() + metrics.lineSpacing() + metrics.ascent()), rest);
    }
}

} // namespace

double SnippetRowDelegate::tagWidth(double room, double nameWidth, double naturalTagWidth)
{
    const double least = std::min(naturalTagWidth, minimumTagWidth);
    return std::min(naturalTagWidth, std::max(least, std::floor(room - titleGap - nameWidth)));
}

void SnippetRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UXColors colors = UXTheme::shared().colors();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF cell = QRectF(option.rect).adjusted(4, 1, -4, -1);
    const bool selected = option.state & QStyle::State_Selected;
    if (selected || (option.state & QStyle::State_MouseOver)) {
        QColor fill = colors.accent;
        fill.setAlphaF(0.16f);
        QPainterPath path;
        path.addRoundedRect(cell, 7, 7);
        painter->fillPath(path, selected ? fill : colors.hover);
    }

    const QRectF content = cell.adjusted(sidePadding - 4, rowPadding + 2, -(sidePadding - 4), -rowPadding);
    const QFontMetricsF titleMetrics(titleFont());
    const QString name = index.data(SnippetListModel::TitleRole).toString();
    const QString abbreviation = index.data(SnippetListModel::AbbreviationRole).toString();
    const double shownTagWidth =
        tagWidth(content.width(), titleMetrics.horizontalAdvance(name), AbbreviationTag::sizeFor(abbreviation).width());
    m_tag.setText(AbbreviationTag::elided(abbreviation, shownTagWidth));
    const QSize tagSize = m_tag.sizeHint();
    m_tag.resize(tagSize);
    const double titleHeight = std::max(titleMetrics.height(), double(tagSize.height()));
    const QPointF tagAt(content.right() - tagSize.width(), content.top() + (titleHeight - tagSize.height()) / 2);
    // The tag widget draws into a picture of its own, which the row then shows where the tag belongs.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap tag(tagSize * ratio);
    tag.setDevicePixelRatio(ratio);
    tag.fill(Qt::transparent);
    m_tag.render(&tag, QPoint(), QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(tagAt, tag);

    const double titleRoom = std::max(0.0, tagAt.x() - titleGap - content.left());
    painter->setFont(titleFont());
    painter->setPen(colors.text);
    const QString title = titleMetrics.elidedText(name, Qt::ElideRight, titleRoom);
    painter->drawText(QRectF(content.left(), content.top(), titleRoom, titleHeight), Qt::AlignVCenter | Qt::AlignLeft,
                      title);

    painter->setFont(previewFont());
    painter->setPen(colors.secondaryText);
    const QRectF previewRect(content.left(), content.top() + titleHeight + lineSpacing, content.width(),
                             content.bottom() - (content.top() + titleHeight + lineSpacing));
    drawPreview(*painter, index.data(SnippetListModel::PreviewRole).toString(), previewFont(), previewRect);
    painter->restore();
}

} // namespace zv
