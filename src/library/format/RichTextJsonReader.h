#pragma once

#include "core/JsonValue.h"
#include "library/RichText.h"

#include <QString>

namespace zv {

// What reading a stored "rich" member gave: a rich form; a form made for another text (dropped); or a value
// this version does not understand (kept verbatim among the snippet's unknown members).
enum class RichTextJsonOutcome { Rich, Stale, Unrecognised };

struct RichTextJsonReading
{
    RichTextJsonOutcome outcome = RichTextJsonOutcome::Unrecognised;
    RichText rich; // meaningful for RichTextJsonOutcome::Rich only
};

// Reads the object stored under a snippet's "rich" member, tied to the snippet's plain text by its hash.
namespace RichTextJsonReader {

RichTextJsonReading read(const JsonValue& value, const QString& plainText);

} // namespace RichTextJsonReader

} // namespace zv
