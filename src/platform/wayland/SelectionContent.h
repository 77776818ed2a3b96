#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace zv {

// What a client without a window reads of the desktop's selection and offers for it: MIME types and their bytes,
// turned into the pasteboard's items and back by the rules of the X11 clipboard (the same type names, markers and
// file lists), so that both desktops' clipboards give the history and the placeholders the same content.
namespace selection_content {

using TypedBytes = QList<std::pair<QString, QByteArray>>;

// The longest data of one type that is read: more than the clipboard history keeps of one copy, so that a larger
// one could not be kept anyway.
constexpr qint64 largestType = 20 * 1024 * 1024;

// Of the offered types, those worth reading, in the order offered: the ones that map to a pasteboard type (one
// plain text: UTF-8 first), KDE's password hint, and the marker types that carry their own names. X11's target
// names (TARGETS, STRING ...) and other MIME types are left unread.
QStringList typesToRead(const QStringList& offered);

// The pasteboard's items from what was read. A text type that was longer than `largestType` (`oversized`) makes the
// whole copy unreadable, as the history would not keep it; an oversized picture is only left out, as it would be
// left out beside the text anyway.
QList<PasteboardItem> itemsFromRead(const TypedBytes& read, const QStringList& oversized = {});

// The types and bytes to offer for the pasteboard's own content (the X11 clipboard's MIME types, plus the names X11
// clients ask for plain text by).
TypedBytes offersForItems(const QList<PasteboardItem>& items);

} // namespace selection_content

} // namespace zv
