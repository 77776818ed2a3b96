#pragma once

#include "UXHover.h"
#include "UXSection.h"

#include <QAbstractButton>

class QPainter;

namespace zv {

class UXAttentionDot;

// A sidebar row, 32 points high: the section's symbol in the accent colour, its title (semibold while
// selected, cut at the tail when too long) and, when the section asks for attention, an orange dot. The selected
// row has an accent background at 16 %; an unselected row shows the hover fill under the pointer.
class UXNavRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int height = 32;
    static constexpr int padding = 8;
    static constexpr int iconFrame = 17;
    static constexpr int spacing = 8;

    explicit UXNavRow(const UXSection& section, QWidget* parent = nullptr);

    const UXSection& section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The rows take no focus themselves: while their list has it, the selected row carries the focus ring.
    void setListFocused(bool focused);
    bool showsFocusRing() const { return m_selected && m_listFocused; }
    bool isHovered() const { return m_hover->isHovered(); }
    // The fill drawn now: accent at 0.16 when selected, else hover under the pointer, else none.
    QColor backgroundColor() const;
    // The same fill for any sidebar-like row, and its rounded shape painted over `rect`.
    static QColor fill(bool selected, bool hovered);
    static void paintFill(QPainter& painter, const QRectF& rect, bool selected, bool hovered);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QFont titleFont() const;
    QRectF titleRect() const;
    void placeDot();

    UXSection m_section;
    UXAttentionDot* m_dot = nullptr;
    bool m_selected = false;
    UXHover* m_hover = nullptr;
    bool m_listFocused = false;
};

} // namespace zv
