#pragma once

#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

// A range of text; location and length in UTF-16 units of the element's text.
struct TextRange
{
    int location = 0;
    int length = 0;

    bool operator==(const TextRange&) const = default;
};

// Font of one character as the application reports it (size in points).
struct FontAttributes
{
    std::optional<double> size;
    std::optional<QString> name;

    bool operator==(const FontAttributes&) const = default;
};

// An element of another application's user interface; only the implementation that made it knows what it holds.
class AccessibleElement
{
public:
    virtual ~AccessibleElement() = default;
};
using AccessibleElementRef = std::shared_ptr<AccessibleElement>;

// Raw questions to other applications through the desktop's accessibility interface. Rectangles are in the
// accessibility coordinates of the application asked: the whole desktop, origin at its top-left, y downwards, in
// device pixels or, for a toolkit that scales itself, in its own logical pixels (CaretSpace tells which). The answers
// are passed on unfiltered; CaretLocator decides what is plausible. Every query may fail (nothing focused, no text,
// an application that does not answer in time) and then gives nothing.
class AccessibilityQueries
{
public:
    virtual ~AccessibilityQueries() = default;

    virtual AccessibleElementRef focusedElement() = 0;
    virtual std::optional<TextRange> selectedTextRange(const AccessibleElementRef& element) = 0;
    virtual std::optional<QRectF> boundsForRange(const AccessibleElementRef& element, TextRange range) = 0;
    virtual std::optional<QString> stringForRange(const AccessibleElementRef& element, TextRange range) = 0;
    // The range of the line that holds the character at `index`.
    virtual std::optional<TextRange> lineRangeForIndex(const AccessibleElementRef& element, int index) = 0;
    // The font of the character at `index`.
    virtual std::optional<FontAttributes> fontAtIndex(const AccessibleElementRef& element, int index) = 0;
    // The rectangle of the top-level window that holds `element`, as its application reports it. Set beside the
    // window's place on the window system, it tells in which pixels that application answers: a GTK application
    // scaled 2× reports logical pixels, half the device pixels.
    virtual std::optional<QRectF> windowBounds(const AccessibleElementRef& element) = 0;

    // Runs `job` on the thread where queries are cheapest (the implementation's own worker), never on the caller's
    // stack when that would block the main thread. Doubles run it at once.
    virtual void perform(std::function<void()> job) = 0;
};

} // namespace zv
