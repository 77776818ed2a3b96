#pragma once

#include "platform/AccessibilityQueries.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace zv::test {

// A focused text element of another application with a fixed-pitch layout: character i of line n occupies
// (left + column × charWidth, top + n × lineHeight, charWidth, lineHeight). Each answer can be replaced to play
// an application that answers badly.
class FakeAccessibilityQueries : public AccessibilityQueries
{
public:
    class Element final : public AccessibleElement
    {
    };

    AccessibleElementRef focusedElement() override { return hasFocus ? m_element : nullptr; }
    std::optional<TextRange> selectedTextRange(const AccessibleElementRef& element) override
    {
        return known(element) ? selection : std::nullopt;
    }
    std::optional<QRectF> boundsForRange(const AccessibleElementRef& element, TextRange range) override
    {
        if (!known(element))
            return std::nullopt;
        boundsAsked.append(range);
        if (boundsOverride)
            return boundsOverride(range);
        return layoutBounds(range);
    }
    std::optional<QString> stringForRange(const AccessibleElementRef& element, TextRange range) override
    {
        if (!known(element) || range.location < 0 || range.length < 0 || range.location + range.length > text.size())
            return std::nullopt;
        stringsAsked.append(range);
        return text.mid(range.location, range.length);
    }
    std::optional<TextRange> lineRangeForIndex(const AccessibleElementRef& element, int index) override
    {
        if (!known(element))
            return std::nullopt;
        if (lineOverride)
            return lineOverride(index);
        const int begin = int(text.lastIndexOf(QLatin1Char('\n'), index - 1)) + 1;
        int end = int(text.indexOf(QLatin1Char('\n'), index));
        end = end < 0 ? int(text.size()) : end;
        return TextRange {begin, end - begin};
    }
    std::optional<FontAttributes> fontAtIndex(const AccessibleElementRef& element, int index) override
    {
        if (!known(element))
            return std::nullopt;
        fontsAsked.append(index);
        return font;
    }
    std::optional<QRectF> windowBounds(const AccessibleElementRef& element) override
    {
        return known(element) ? window : std::nullopt;
    }
    void perform(std::function<void()> job) override
    {
        if (deferJobs)
            deferred.push_back(std::move(job));
        else
            job();
    }

    // Rectangle of a range in the fixed-pitch layout (ranges within one line).
    QRectF layoutBounds(TextRange range) const
    {
        const int lineStart = int(text.lastIndexOf(QLatin1Char('\n'), range.location - 1)) + 1;
        const int line = int(text.left(lineStart).count(QLatin1Char('\n')));
        const int column = range.location - lineStart;
        return {left + column * charWidth, top + line * lineHeight, range.length * charWidth, lineHeight};
    }

    bool hasFocus = true;
    // A slow application: jobs wait in `deferred` until the test runs them.
    bool deferJobs = false;
    std::vector<std::function<void()>> deferred;
    QString text;
    std::optional<TextRange> selection;
    std::optional<FontAttributes> font = FontAttributes {13.0, QStringLiteral("Monospace")};
    double left = 100, top = 200, charWidth = 8, lineHeight = 16;
    std::function<std::optional<QRectF>(TextRange)> boundsOverride;
    std::optional<QRectF> window; // the extents the application reports for its top-level window
    std::function<std::optional<TextRange>(int)> lineOverride;

    QList<TextRange> boundsAsked, stringsAsked;
    QList<int> fontsAsked;

private:
    bool known(const AccessibleElementRef& element) const { return element && element == m_element; }

    AccessibleElementRef m_element = std::make_shared<Element>();
};

} // namespace zv::test
