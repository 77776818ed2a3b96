#pragma once

#include "platform/WindowFocus.h"

#include <QWidget>

#include <optional>

namespace zv {

// A small window that floats over every other one (search, clipboard history): frameless, kept on top and on
// every desktop, of a fixed size. It takes the keyboard while it is open, because X11 gives keys only to the
// active window; it remembers the window that had the keyboard and gives it back when the panel is dismissed
// (Escape, a choice), so that a paste that follows lands there. When the user activates another window the panel
// just hides. Its edge is a hairline with rounded corners, drawn over whatever the panel holds; the corners are cut
// from the window itself, so that they are round with or without a compositing manager.
class FloatingPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr double cornerRadius = 10;

    // `focus` may be null (tests, screenshots): the panel then neither remembers nor gives back the keyboard.
    FloatingPanel(QSize size, WindowFocus* focus, QWidget* parent = nullptr);

    // Shows the panel with its top-left corner at `topLeft` (global coordinates, y down) and takes the keyboard,
    // after noting which window had it.
    void present(QPoint topLeft);
    // Hides the panel and gives the keyboard back to the window that had it before the panel opened.
    void dismiss();
    // What the last present() noted.
    std::optional<WindowFocus::WindowId> previousWindow() const { return m_previous; }

Q_SIGNALS:
    // The panel was hidden, for whatever reason.
    void hidden();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    WindowFocus* m_focus;
    QWidget* m_edge;
    std::optional<WindowFocus::WindowId> m_previous;
};

} // namespace zv
