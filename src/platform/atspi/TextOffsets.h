#pragma once

#include <QString>

#include <optional>

namespace zv {

// AT-SPI counts a text's characters in code points; the rest of the system counts UTF-16 units.
namespace TextOffsets {

// The code points among the first `utf16` units of `text` (a pair's second half counts with its first).
int toCodePoints(const QString& text, int utf16);

// The UTF-16 offset of code point `points` of `text`; nothing for an offset before its start or past its end.
// An application's offset past the end of the text read from it means that text is not its text now (it changed
// since, or the read failed quietly): taking the end instead would put a caret where it is not.
std::optional<int> toUtf16(const QString& text, int points);

} // namespace TextOffsets

} // namespace zv
