#pragma once

#include "UXHover.h"
#include <QAbstractButton>
#include <QMargins>

#include <optional>

namespace zv {

// Text that acts as a link: accent-coloured, one line, with an optional symbol after it. Underlined always or
// only while the pointer is over it. Used by link rows, the About page's labelled links and the coffee link.
class UXLinkButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Underline { Always, OnHover };

    explicit UXLinkButton(const QString& title, double size = 15, Underline underline = Underline::OnHover,
                          QWidget* parent = nullptr);

    void setSymbol(std::optional<QString> symbol);
    // Keeps a margin around the title for the keyboard focus ring, which otherwise runs over the glyphs of a link
    // that is no higher than its text (the panels' footers); whoever lays it out takes the margin off its own.
    void keepRoomForFocusRing();
    static constexpr QMargins focusRingRoom {4, 3, 4, 3};
    bool isHovered() const { return m_hover->isHovered(); }
    bool isUnderlined() const { return m_underline == Underline::Always || m_hover->isHovered(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    Underline m_underline;
    std::optional<QString> m_symbol;
    UXHover* m_hover = nullptr;
};

} // namespace zv
