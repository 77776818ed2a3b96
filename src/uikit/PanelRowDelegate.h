#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace zv {

// The two-line row of the floating panels' lists: an optional leading symbol or thumbnail, a title line and a
// secondary line under it, and at the trailing end an abbreviation tag or a pin. Models hand the pieces over
// in the roles below; a row with HeaderRole set is a section heading. Texts are drawn as plain text, on one line,
// elided.
class PanelRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Role {
        TitleRole = Qt::DisplayRole, // empty: no title line
        SubtitleRole = Qt::UserRole + 100,
        SymbolRole, // symbol name drawn 20 points wide in the secondary colour
        ThumbnailRole, // QImage drawn in a 44 × 32 frame with rounded corners; wins over the symbol
        TagRole, // abbreviation tag; an invalid QVariant draws none, an empty text an empty tag
        PinnedRole, // bool: the accent pin at the trailing end
        HeaderRole, // bool: the row is a section heading (title only)
    };

    struct Style
    {
        double titleSize = 13;
        QFont::Weight titleWeight = QFont::Normal;
        double subtitleSize = 12;
    };

    static constexpr int verticalPadding = 3;
    static constexpr int lineSpacing = 2;
    static constexpr int spacing = 10;
    static constexpr int horizontalInset = 12;
    static constexpr int symbolWidth = 20;
    static constexpr QSize thumbnailSize {44, 32};
    static constexpr double thumbnailRadius = 4;

    explicit PanelRowDelegate(Style style, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The row height: the text lines, or the thumbnail when it is taller, with the padding; an item's row is at
    // least the height set below.
    int rowHeight(const QModelIndex& index) const;
    // The height the row's content asks for, whatever the least height.
    int naturalRowHeight(const QModelIndex& index) const;
    // Item rows (not headings) are at least `height` tall, their content centred in the room; 0 for none.
    void setRowHeightAtLeast(int height) { m_rowHeightAtLeast = height; }
    int rowHeightAtLeast() const { return m_rowHeightAtLeast; }

private:
    QFont titleFont() const;
    QFont subtitleFont() const;
    void paintHeader(QPainter& painter, const QRect& rect, const QString& title) const;
    int paintLeading(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    int paintTrailing(QPainter& painter, const QRect& rect, const QModelIndex& index) const;

    Style m_style;
    int m_rowHeightAtLeast = 0;
};

} // namespace zv
