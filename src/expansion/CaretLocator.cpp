#include "CaretLocator.h"

#include "core/Text.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <cmath>

namespace zv {

namespace {

bool plausibleHeight(const QRectF& rect)
{
    return rect.height() >= CaretLocator::MinHeight && rect.height() <= CaretLocator::MaxHeight;
}

bool onSameVisualLine(const QRectF& rect, const QRectF& located)
{
    return std::abs(rect.center().y() - located.center().y()) < located.height() / 2;
}

// Where the abbreviation starts before the caret: its full length first, then without its last unit, since the
// key that completes it may not have reached the application yet.
std::optional<TextRange> findAbbreviation(AccessibilityQueries& queries, const AccessibleElementRef& element, int caret,
                                          const QString& abbreviation)
{
    const int typed = int(abbreviation.size());
    for (const int length : {typed, typed - 1}) {
        if (length <= 0 || caret < length)
            continue;
        const TextRange range {caret - length, length};
        if (queries.stringForRange(element, range) == abbreviation.left(length))
            return range;
    }
    return std::nullopt;
}

double findLineStartX(AccessibilityQueries& queries, const AccessibleElementRef& element, int start,
                      const QRectF& located)
{
    const auto line = queries.lineRangeForIndex(element, start);
    if (!line || line->location >= start)
        return located.left();
    const auto first = CaretLocator::boundsForRange(queries, element, line->location, 1);
    if (!first || !onSameVisualLine(*first, located) || first->left() > located.left())
        return located.left();
    return first->left();
}

} // namespace

AccessibleElementRef CaretLocator::focusedElement(AccessibilityQueries& queries)
{
    return queries.focusedElement();
}

std::optional<TextRange> CaretLocator::selectedTextRange(AccessibilityQueries& queries,
                                                         const AccessibleElementRef& element)
{
    if (!element)
        return std::nullopt;
    return queries.selectedTextRange(element);
}

std::optional<QRectF> CaretLocator::boundsForRange(AccessibilityQueries& queries, const AccessibleElementRef& element,
                                                   int location, int length)
{
    if (!element || location < 0 || length < 0)
        return std::nullopt;
    const auto rect = queries.boundsForRange(element, {location, length});
    if (!rect || rect->width() >= MaxBoundsWidth || rect->topLeft() == QPointF(0, 0) || rect->height() <= 0)
        return std::nullopt;
    return rect;
}

std::optional<FontAttributes> CaretLocator::fontAtIndex(AccessibilityQueries& queries,
                                                        const AccessibleElementRef& element, int index)
{
    if (!element || index < 0)
        return std::nullopt;
    const auto font = queries.fontAtIndex(element, index);
    if (!font || !font->size || *font->size < MinFontSize || *font->size > MaxFontSize)
        return std::nullopt;
    return font;
}

std::optional<CaretInfo> CaretInfo::locate(AccessibilityQueries& queries, const QString& abbreviation)
{
    const auto element = CaretLocator::focusedElement(queries);
    if (!element)
        return std::nullopt;
    const auto selection = CaretLocator::selectedTextRange(queries, element);
    if (!selection || selection->length != 0)
        return std::nullopt;
    const int caret = selection->location;

    TextRange range {caret, 0};
    if (!abbreviation.isEmpty()) {
        const auto found = findAbbreviation(queries, element, caret, abbreviation);
        if (!found)
            return std::nullopt;
        range = *found;
    }

    const auto rect = CaretLocator::boundsForRange(queries, element, range.location, range.length);
    if (!rect || !plausibleHeight(*rect))
        return std::nullopt;

    CaretInfo info;
    info.start = *rect;
    info.startIndex = range.location;
    info.lineStartX = findLineStartX(queries, element, range.location, *rect);
    info.window = queries.windowBounds(element);
    const int fontIndex = abbreviation.isEmpty() ? std::max(0, range.location - 1) : range.location;
    if (const auto font = CaretLocator::fontAtIndex(queries, element, fontIndex)) {
        info.fontSize = font->size;
        info.fontName = font->name;
    }
    return info;
}

QList<LineAnchor> CaretLocator::lineAnchors(const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QList<LineAnchor> anchors;
    int offset = 0;
    for (const QString& line : unified.split(QLatin1Char('\n'))) {
        anchors.append({offset, text::firstGraphemes(line, AnchorLength)});
        offset += int(line.size());
        const bool crlf =
            offset + 1 < text.size() && text[offset] == QLatin1Char('\r') && text[offset + 1] == QLatin1Char('\n');
        offset += crlf ? 2 : 1;
    }
    return anchors;
}

std::optional<QList<std::optional<QRectF>>> CaretLocator::lineRects(AccessibilityQueries& queries, const QString& text,
                                                                    int startIndex)
{
    const auto element = focusedElement(queries);
    if (!element)
        return std::nullopt;
    const auto anchors = lineAnchors(text);
    QList<std::optional<QRectF>> rects;
    bool anyFound = false;
    for (const LineAnchor& anchor : anchors) {
        std::optional<QRectF> rect;
        if (!anchor.prefix.isEmpty()) {
            const int location = startIndex + anchor.offset;
            if (queries.stringForRange(element, {location, int(anchor.prefix.size())}) == anchor.prefix)
                rect = boundsForRange(queries, element, location, 1);
        }
        anyFound = anyFound || rect.has_value();
        rects.append(rect);
    }
    if (!anyFound)
        return std::nullopt;
    return rects;
}

void CaretLocator::locateAsync(AccessibilityQueries& queries, const QString& abbreviation, QObject* receiver,
                               std::function<void(std::optional<CaretInfo>)> done)
{
    QPointer<QObject> target(receiver);
    queries.perform([&queries, abbreviation, target, done = std::move(done)]() mutable {
        auto result = CaretInfo::locate(queries, abbreviation);
        // The receiver may be deleted on the main thread at any moment; it is checked there, not here. The
        // application object outlives the query thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [target, done = std::move(done), result]() {
                if (target)
                    done(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace zv
