#include "UXNavItemDelegate.h"

#include "UXFocusRing.h"
#include "UXFont.h"
#include "UXNavRow.h"
#include "UXTheme.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zv {

QRectF UXNavItemDelegate::rowRect(const QRect& item)
{
    return QRectF(item).adjusted(horizontalInset, verticalGap / 2.0, -horizontalInset, -verticalGap / 2.0);
}

void UXNavItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UXColors colors = UXTheme::shared().colors();
    const bool selected = option.state & QStyle::State_Selected;
    const QRectF row = rowRect(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    UXNavRow::paintFill(*painter, row, selected, option.state & QStyle::State_MouseOver);

    const QSize iconSize = option.decorationSize;
    const QRectF iconRect(row.left() + UXNavRow::padding, row.center().y() - iconSize.height() / 2.0, iconSize.width(),
                          iconSize.height());
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, iconRect.toRect(), Qt::AlignCenter, QIcon::Normal);

    const double left = iconRect.right() + UXNavRow::spacing;
    const QRectF title(left, row.top(), std::max(0.0, row.right() - UXNavRow::padding - left), row.height());
    painter->setFont(UXFont::system(14, selected ? QFont::DemiBold : QFont::Normal));
    painter->setPen(colors.text);
    const QString shown = QFontMetricsF(painter->font())
                              .elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, title.width() + 0.5);
    painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

    // Qt marks the current row as focused only while the view has the focus: the ring shows where the keys go.
    if (selected && (option.state & QStyle::State_HasFocus)) {
        const double inset = UXFocusRing::width / 2;
        UXFocusRing::paint(*painter, row.adjusted(inset, inset, -inset, -inset), 8);
    }
    painter->restore();
}

QSize UXNavItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // No width for the title: the view gives each row its own width, and a title that does not fit is cut.
    return {2 * horizontalInset + 2 * UXNavRow::padding + option.decorationSize.width(),
            UXNavRow::height + verticalGap};
}

} // namespace zv
