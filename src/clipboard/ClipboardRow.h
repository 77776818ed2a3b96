#pragma once

#include "ClipboardItem.h"

#include <QString>

namespace zv {

// What a row of the clipboard history panel says about an item: its symbol, its text on one line, its kind and
// how long ago it was copied.
namespace ClipboardRow {

// The symbol name for the kind; a picture row shows its thumbnail instead, "photo" when it cannot be loaded.
QString symbol(ClipboardItem::Kind kind);
QString kindLabel(const ClipboardItem& item);
// The longest title a row shows: a copied text may be megabytes long, and the row shows one line of it.
constexpr qsizetype maxTitleLength = 300;

// The text with each line feed turned into a space, cut after maxTitleLength UTF-16 units (never inside a
// surrogate pair); empty for an item without text (no title line).
QString title(const ClipboardItem& item);
// "Text · 5 minutes ago": the kind and the item's age relative to `now`, in the user's language.
QString subtitle(const ClipboardItem& item, Date now);

} // namespace ClipboardRow

} // namespace zv
