#pragma once

#include "library/RichText.h"

#include <QByteArray>

#include <optional>

namespace zv {

// Reads HTML as other applications put it on the clipboard into a normalised rich text and the bytes of the
// pictures it carries inline (by file name). Nothing when the bytes are no text or hold no paragraph with content.
// Touches no file, network or shared state.
std::optional<RichTextWithPictures> richTextFromHTML(const QByteArray& data);

namespace html {

// Bytes to text: UTF-16 by byte-order mark, else UTF-8, else Windows-1252.
std::optional<QString> decodeHTMLData(const QByteArray& data);
// Every character above U+007F as a decimal character reference, so the parser sees ASCII only.
QByteArray escapeNonASCII(const QString& text);
// Picture bytes of a base64 data address of a raster picture.
std::optional<QByteArray> dataURLImageBytes(const QString& source);
// A width or height attribute: its leading decimal number, in points; nothing for percentages, other
// units and unreadable values.
std::optional<double> sizeAttribute(const QString& value);

struct InlineStyle
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const InlineStyle&, const InlineStyle&) = default;
};
void applyInlineStyle(const QString& styleAttribute, InlineStyle& style);

} // namespace html

} // namespace zv
