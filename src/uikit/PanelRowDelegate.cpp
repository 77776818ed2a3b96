#include "PanelRowDelegate.h"

#include "AbbreviationTag.h"
#include "UXFont.h"
#include "UXSymbols.h"
#include "UXTheme.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace zv {

namespace {

constexpr double headerSize = 11;
constexpr double pinSize = 10;
constexpr double selectionOpacity = 0.18;
constexpr double selectionRadius = 6;

} // namespace

PanelRowDelegate::PanelRowDelegate(Style style, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_style(style)
{ }

QFont PanelRowDelegate::titleFont() const
{
    return UXFont::system(m_style.titleSize, m_style.titleWeight);
}

QFont PanelRowDelegate::subtitleFont() const
{
    return UXFont::system(m_style.subtitleSize);
}

int PanelRowDelegate::rowHeight(const QModelIndex& index) const
{
    const int natural = naturalRowHeight(index);
    return index.data(HeaderRole).toBool() ? natural : std::max(natural, m_rowHeightAtLeast);
}

int PanelRowDelegate::naturalRowHeight(const QModelIndex& index) const
{
    if (index.data(HeaderRole).toBool())
        return QFontMetrics(UXFont::system(headerSize, QFont::DemiBold)).height() + 10;
    int text = QFontMetrics(subtitleFont()).height();
    if (!index.data(TitleRole).toString().isEmpty())
        text += lineSpacing + QFontMetrics(titleFont()).height();
    int tall = text;
    if (!index.data(ThumbnailRole).value<QImage>().isNull())
        tall = std::max(tall, thumbnailSize.height());
    if (index.data(TagRole).isValid())
        tall = std::max(tall, AbbreviationTag::sizeFor(index.data(TagRole).toString()).height());
    return tall + 2 * verticalPadding + 4;
}

QSize PanelRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return {option.rect.width(), rowHeight(index)};
}

void PanelRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UXColors colors = UXTheme::shared().colors();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect rect = option.rect.adjusted(horizontalInset, 0, -horizontalInset, 0);
    if (index.data(HeaderRole).toBool()) {
        paintHeader(*painter, rect, index.data(TitleRole).toString());
        painter->restore();
        return;
    }
    if (option.state & QStyle::State_Selected) {
        QColor fill = colors.accent;
        fill.setAlphaF(float(selectionOpacity));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(option.rect.adjusted(4, 1, -4, -1)), selectionRadius, selectionRadius);
        painter->fillPath(shape, fill);
    }
    QRect content = rect.adjusted(0, verticalPadding, 0, -verticalPadding);
    const int leading = paintLeading(*painter, content, index);
    if (leading > 0)
        content.setLeft(content.left() + leading + spacing);
    const int trailing = paintTrailing(*painter, content, index);
    if (trailing > 0)
        content.setRight(content.right() - trailing - 8);

    const QString title = index.data(TitleRole).toString();
    const QString subtitle = index.data(SubtitleRole).toString();
    const QFontMetrics titleMetrics(titleFont());
    const QFontMetrics subtitleMetrics(subtitleFont());
    const int textHeight = subtitleMetrics.height() + (title.isEmpty() ? 0 : titleMetrics.height() + lineSpacing);
    int y = content.top() + (content.height() - textHeight) / 2;
    if (!title.isEmpty()) {
        painter->setFont(titleFont());
        painter->setPen(colors.text);
        painter->drawText(QRect(content.left(), y, content.width(), titleMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          titleMetrics.elidedText(title, Qt::ElideRight, content.width()));
        y += titleMetrics.height() + lineSpacing;
    }
    painter->setFont(subtitleFont());
    painter->setPen(colors.secondaryText);
    painter->drawText(QRect(content.left(), y, content.width(), subtitleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      subtitleMetrics.elidedText(subtitle, Qt::ElideRight, content.width()));
    painter->restore();
}

void PanelRowDelegate::paintHeader(QPainter& painter, const QRect& rect, const QString& title) const
{
    painter.setFont(UXFont::system(headerSize, QFont::DemiBold));
    painter.setPen(UXTheme::shared().colors().secondaryText);
    painter.drawText(rect.adjusted(0, 4, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
}

// Returns the width it took.
int PanelRowDelegate::paintLeading(QPainter& painter, const QRect& rect, const QModelIndex& index) const
{
    const QImage thumbnail = index.data(ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        const QSize fitted = thumbnail.size().scaled(thumbnailSize, Qt::KeepAspectRatio);
        const QRectF frame(rect.left() + (thumbnailSize.width() - fitted.width()) / 2.0,
                           rect.top() + (rect.height() - fitted.height()) / 2.0, fitted.width(), fitted.height());
        painter.save();
        QPainterPath clip;
        clip.addRoundedRect(frame, thumbnailRadius, thumbnailRadius);
        painter.setClipPath(clip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(frame, thumbnail);
        painter.restore();
        return thumbnailSize.width();
    }
    const QString symbol = index.data(SymbolRole).toString();
    if (symbol.isEmpty())
        return 0;
    UXSymbols::paint(painter, QRectF(rect.left(), rect.top(), symbolWidth, rect.height()), symbol, 16,
                     UXTheme::shared().colors().secondaryText);
    return symbolWidth;
}

int PanelRowDelegate::paintTrailing(QPainter& painter, const QRect& rect, const QModelIndex& index) const
{
    const QVariant tag = index.data(TagRole);
    if (tag.isValid()) {
        const QString text = tag.toString();
        const QSize size = AbbreviationTag::sizeFor(text);
        const QRectF frame(rect.right() - size.width() + 1, rect.top() + (rect.height() - size.height()) / 2.0,
                           size.width(), size.height());
        AbbreviationTag::paint(painter, frame, text, UXTheme::shared().colors().accent);
        return size.width();
    }
    if (index.data(PinnedRole).toBool()) {
        const int width = int(pinSize) + 4;
        UXSymbols::paint(painter, QRectF(rect.right() - width + 1, rect.top(), width, rect.height()),
                         QStringLiteral("pin.fill"), pinSize, UXTheme::shared().colors().accent);
        return width;
    }
    return 0;
}

} // namespace zv
