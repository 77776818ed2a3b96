#pragma once

#include "core/JsonValue.h"
#include "library/RichText.h"

#include <QString>

// Writes the object stored under a snippet's "rich" member, tied to the snippet's plain text by its hash.
namespace zv::RichTextJsonWriter {

JsonValue jsonValue(const RichText& rich, const QString& plainText);

} // namespace zv::RichTextJsonWriter
