#pragma once

#include "library/RichText.h"
#include "platform/Pasteboard.h"

#include <QString>

#include <vector>

class QFont;

// What a rich text puts on the pasteboard for other applications.
namespace zv::PasteboardWriter {

// RTF, HTML, plain text, and PNG and TIFF for a lone picture. Callers expand the placeholders first and pass
// the plain text of the result.
PasteboardItem pasteboardItem(const std::vector<RichText::Paragraph>& paragraphs, const QString& plainText,
                              const PictureBytes& pictureBytes, const QFont& baseFont);

} // namespace zv::PasteboardWriter
