#include "library/format/PasteboardReader.h"

#include "library/format/HtmlReader.h"
#include "library/format/RtfReader.h"

namespace zv::PasteboardReader {

std::optional<RichTextWithPictures> richText(const std::function<QList<QByteArray>(RichTextForm)>& copies)
{
    for (const QByteArray& rtf : copies(RichTextForm::Rtf)) {
        if (std::optional<RichTextWithPictures> read = readRtf(rtf))
            return read;
    }
    for (const QByteArray& html : copies(RichTextForm::Html)) {
        if (std::optional<RichTextWithPictures> read = richTextFromHTML(html))
            return read;
    }
    return std::nullopt;
}

} // namespace zv::PasteboardReader
