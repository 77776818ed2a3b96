#pragma once

#include "CaretInfo.h"
#include "platform/AccessibilityQueries.h"

#include <QList>
#include <QObject>

#include <functional>

namespace zv {

// A line of a text: its UTF-16 offset and its first characters, by which it is found again after insertion.
struct LineAnchor
{
    int offset = 0;
    QString prefix;

    bool operator==(const LineAnchor&) const = default;
};

// Stateless queries about the text caret of the focused element in another application, made of the raw
// AccessibilityQueries and the plausibility rules that applications which answer badly need.
class CaretLocator
{
public:
    static constexpr double MaxBoundsWidth = 4000;
    static constexpr double MinHeight = 6;
    static constexpr double MaxHeight = 200;
    static constexpr double MinFontSize = 6;
    static constexpr double MaxFontSize = 96;
    static constexpr int AnchorLength = 6;

    static AccessibleElementRef focusedElement(AccessibilityQueries& queries);
    static std::optional<TextRange> selectedTextRange(AccessibilityQueries& queries,
                                                      const AccessibleElementRef& element);
    // The rectangle of a range; nothing for the answers of applications that do not really know (a width of 4000
    // or more, an origin at exactly (0, 0), no height). A zero-length range gives the caret.
    static std::optional<QRectF> boundsForRange(AccessibilityQueries& queries, const AccessibleElementRef& element,
                                                int location, int length);
    static std::optional<FontAttributes> fontAtIndex(AccessibilityQueries& queries, const AccessibleElementRef& element,
                                                     int index);
    static QList<LineAnchor> lineAnchors(const QString& text);
    // One optional rectangle per line of `text` as inserted at `startIndex`; nothing when no line is found.
    static std::optional<QList<std::optional<QRectF>>> lineRects(AccessibilityQueries& queries, const QString& text,
                                                                 int startIndex);

    // CaretInfo::locate on the queries' own thread; `done` runs on the main thread, and not once `receiver` is gone.
    static void locateAsync(AccessibilityQueries& queries, const QString& abbreviation, QObject* receiver,
                            std::function<void(std::optional<CaretInfo>)> done);
};

} // namespace zv
