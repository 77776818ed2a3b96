#include "RichTextImport.h"

#include "HtmlReader.h"
#include "RtfReader.h"

namespace zv {

std::optional<RichTextWithPictures> importRichText(const std::function<QList<QByteArray>(RichTextForm)>& copies)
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

} // namespace zv
