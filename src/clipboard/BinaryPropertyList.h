#pragma once

#include "platform/Pasteboard.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace zv {

// The binary property list format ("bplist00") of the payload files: an array with one dictionary per
// pasteboard item, each from a type identifier (string) to that type's bytes (data).
namespace bplist {

QByteArray write(const QList<PasteboardItem>& items);

// Reads any well-formed bplist00 document and answers only when it is an array of dictionaries from strings to
// data. Never reads outside the bytes; the shape it accepts holds no reference cycle.
std::optional<QList<PasteboardItem>> read(const QByteArray& bytes);

} // namespace bplist

} // namespace zv
