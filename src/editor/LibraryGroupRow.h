#pragma once

#include "uikit/UXHover.h"
#include <QAbstractButton>

class QMimeData;

namespace zv {

// One selectable entry of the library sidebar: a symbol, the title, and the count at the trailing end, on the
// accent tint while selected or the hover colour under the pointer. The whole row is the click target. It also
// takes snippet ids dropped on it.
class LibraryGroupRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int minimumHeight = 28;
    static constexpr int padding = 8;
    static constexpr int iconFrame = 18;
    static constexpr int spacing = 8;

    LibraryGroupRow(const QString& title, const QString& symbol, qint64 count, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setCount(qint64 count);
    qint64 count() const { return m_count; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovered() const { return m_hover->isHovered(); }
    // The count as shown: grouped in the user's locale.
    QString countText() const;
    QColor backgroundColor() const;

    QSize sizeHint() const override;

    // Snippet ids carried by a drag from the snippet list, one per line of plain text.
    static QStringList droppedIds(const QMimeData* mime);

Q_SIGNALS:
    void idsDropped(const QStringList& ids);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QString m_symbol;
    qint64 m_count = 0;
    bool m_selected = false;
    UXHover* m_hover = nullptr;
};

} // namespace zv
