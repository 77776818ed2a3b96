#pragma once

#include "library/RichText.h"
#include "platform/Pasteboard.h"

#include <QString>

#include <functional>
#include <optional>

namespace zv {

// A snippet's text with its placeholders filled in, and how many characters follow its cursor mark.
struct ExpandedText
{
    QString text;
    int cursorOffset = 0;

    bool operator==(const ExpandedText&) const = default;
};

// A rich snippet ready to paste: the pasteboard item (rich forms and plain text) and the caret steps after its
// cursor mark (characters, pictures and paragraph breaks), and those in its plain text, which has no character for a
// picture: an application that takes only the plain text needs these.
struct ExpandedRichItem
{
    PasteboardItem item;
    int cursorOffset = 0;
    int plainCursorOffset = 0;

    bool operator==(const ExpandedRichItem&) const = default;
};

// How a snippet's placeholders are filled in at the moment of insertion. The application binds the current date,
// the format locale, the time zone, the stored pictures and the base font; `clipboard` is what the user had copied
// before anything was written to the pasteboard.
struct SnippetExpansion
{
    std::function<ExpandedText(const QString& text, const std::optional<QString>& clipboard)> expandText;
    std::function<ExpandedRichItem(const RichText& rich, const std::optional<QString>& clipboard)> expandRich;
};

} // namespace zv
