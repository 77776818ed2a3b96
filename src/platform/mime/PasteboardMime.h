#pragma once

#include "platform/Pasteboard.h"

class QMimeData;

namespace zv {

// The desktop clipboards carry the pasteboard's type identifiers as MIME types and the markers under their own
// names; one item is one clipboard content. Every clipboard of the desktop (Qt's, the data-control one) reads and
// writes items by these rules, so that the history and the placeholders see the same content on each.
namespace pasteboard_mime {

// KDE's hint, which Linux password managers set and clipboard managers honour.
inline const QString PasswordHintType = QStringLiteral("x-kde-passwordManagerHint");

QString mimeTypeForType(const QString& type);
QString typeForMimeType(const QString& mimeType);
// Puts one item into clipboard content, and reads the item back from it.
void fillMimeData(QMimeData& data, const PasteboardItem& item);
PasteboardItem itemForMimeData(const QMimeData& data);

} // namespace pasteboard_mime

} // namespace zv
