#pragma once

#include <QRectF>
#include <QString>

#include <optional>

namespace zv {

class AccessibilityQueries;

// Where an insertion happens in another application, in accessibility coordinates.
struct CaretInfo
{
    QRectF start; // the typed abbreviation, which lies just before the caret, or the empty range at the caret
    double lineStartX = 0; // where the caret's visual line begins, or start's x when that cannot be found
    std::optional<double> fontSize; // 6 to 96 points
    std::optional<QString> fontName;
    int startIndex = 0; // UTF-16 index in the element's text where `start` begins
    std::optional<QRectF> window; // the element's top-level window as its application reports it

    bool operator==(const CaretInfo&) const = default;

    // Finds the typed abbreviation (or, when it is empty, the caret) in the focused text element.
    static std::optional<CaretInfo> locate(AccessibilityQueries& queries, const QString& abbreviation);
};

} // namespace zv
