#pragma once

#include "platform/Pasteboard.h"

namespace zv {

// The desktop clipboard holds one item, and copied files travel in it as one text/uri-list; the pasteboard's
// callers see one item per file, each with its file URL, as on a system with many items per copy.
namespace clipboard_file_list {

// One item per file URL of the list: the first keeps every other type of the item; items without a file URL
// come back unchanged. Entries that are no file URL (a link of a web page) stay in the list as they were.
QList<PasteboardItem> split(const PasteboardItem& item);
// The reverse for writing: the first item with the file URLs of all items joined into one list.
PasteboardItem join(const QList<PasteboardItem>& items);

} // namespace clipboard_file_list

} // namespace zv
