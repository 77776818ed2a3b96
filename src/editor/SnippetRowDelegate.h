#pragma once

#include "uikit/AbbreviationTag.h"

#include <QStyledItemDelegate>

namespace zv {

// Draws one snippet row: the title with its abbreviation tag at the trailing end, and under it up to two lines
// of the text in the secondary colour. Rows are painted, not built from widgets, so a list of thousands stays
// quick; the tag is the kit's own, rendered in place.
class SnippetRowDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int rowPadding = 3;
    static constexpr int lineSpacing = 3;
    static constexpr int sidePadding = 10;

    explicit SnippetRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QFont titleFont();
    static QFont previewFont();

private:
    mutable AbbreviationTag m_tag;
};

} // namespace zv
