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
    static constexpr double titleGap = 6;
    static constexpr double minimumTagWidth = 44;

    // How wide the tag is drawn beside a name `nameWidth` wide in a title line `room` wide: whole when both fit;
    // else the tag gives way first, down to the minimum (or its own width when smaller), and only then is the name
    // cut. The name is what tells snippets apart.
    static double tagWidth(double room, double nameWidth, double naturalTagWidth);

    explicit SnippetRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static QFont titleFont();
    static QFont previewFont();

private:
    mutable AbbreviationTag m_tag;
};

} // namespace zv
