#pragma once

#include <QStyledItemDelegate>

namespace zv {

// The rows of a list view drawn as the sidebar's navigation rows: 32 points high, set in from the list's edges,
// the selected one on a rounded accent fill at 16 % with a semibold title, the one under the pointer on the hover
// fill. The item's icon keeps its own colours, since the fill is light enough for the accent to show on it.
class UXNavItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The room between rows and around them, as the sidebar leaves it.
    static constexpr int horizontalInset = 8;
    static constexpr int verticalGap = 2;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the row's fill goes inside the item's rectangle.
    static QRectF rowRect(const QRect& item);
};

} // namespace zv
