#pragma once

#include "library/RichText.h"

#include <QByteArray>

#include <optional>

namespace zv {

// Reads RTF as word processors and browsers put it on the clipboard into a normalised rich text: paragraphs,
// bold, italic, underline, hyperlink fields, list paragraphs (bullet or number, by their marker text) and PNG and
// JPEG pictures with their display size. Everything else (fonts, colours, tables, other picture formats) is
// left out. Nothing when the bytes are no RTF document. Touches no file or shared state.
std::optional<RichTextWithPictures> readRtf(const QByteArray& bytes);

} // namespace zv
