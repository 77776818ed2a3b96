#pragma once

#include <QRectF>

#include <optional>

namespace zv {

class AccessibilityQueries;
class InputMethodEngine;

// Where the text caret of the focused application is found, and so where the floating panels open and the
// insertion effects are drawn. In an X11 session the accessibility queries give it in screen coordinates. In a
// Wayland session they give it relative to the application's window, whose place no client can learn; the field
// tells its caret rectangle to the input method instead. A window of this program can be put there only while it
// is an X11 window (through XWayland): a Wayland compositor places its clients' windows itself, and there the
// panels open in the middle of the screen and no effect is drawn.
class CaretSource
{
public:
    enum class Kind {
        Accessibility, // the focused element's caret (X11)
        InputMethod, // the caret the field told the input method (Wayland, the program on XWayland)
        Centred, // no window can be placed: panels in the middle of the screen, no effects
    };

    // `placesWindows`: the program's own windows appear where it puts them (an X11 window).
    static Kind kindFor(bool waylandSession, bool placesWindows, bool hasInputMethod);

    CaretSource() = default;
    CaretSource(Kind kind, AccessibilityQueries* queries, const InputMethodEngine* inputMethod);

    Kind kind() const { return m_kind; }
    // For Kind::Accessibility; none: the panels open at the mouse.
    AccessibilityQueries* queries() const { return m_queries; }
    // The caret rectangle the focused field last told the input method (screen coordinates); nothing when it told
    // none, or an empty one, or this source is not the input method.
    std::optional<QRectF> inputMethodCaret() const;

private:
    Kind m_kind = Kind::Accessibility;
    AccessibilityQueries* m_queries = nullptr;
    const InputMethodEngine* m_inputMethod = nullptr;
};

} // namespace zv
