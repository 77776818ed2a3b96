#include "library/format/PasteboardWriter.h"

#include "library/RichTextQt.h"
#include "library/format/HtmlWriter.h"
#include "library/format/RtfWriter.h"

#include <QImage>

namespace zv::PasteboardWriter {

using Run = RichText::Run;
using Paragraph = RichText::Paragraph;

namespace {

// The lone picture run of a rich text that holds nothing else, or nothing.
const RichText::Run* lonePicture(const std::vector<RichText::Paragraph>& paragraphs)
{
    const RichText::Run* only = nullptr;
    for (const RichText::Paragraph& p : paragraphs) {
        for (const RichText::Run& r : p.runs) {
            if (only)
                return nullptr;
            only = &r;
        }
    }
    return only && only->isPicture() ? only : nullptr;
}

void addPictureForms(PasteboardItem& item, const QByteArray& bytes)
{
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return;
    const auto type = RichText::imageType(bytes);
    const std::optional<QByteArray> png =
        type && type->mimeType == QLatin1String("image/png") ? bytes : RichTextQt::pngData(image);
    if (png)
        item[pasteboard_type::Png] = *png;
    if (const auto tiff = RichTextQt::imageData(image, "TIFF"))
        item[pasteboard_type::Tiff] = *tiff;
}

} // namespace

PasteboardItem pasteboardItem(const std::vector<Paragraph>& paragraphs, const QString& plainText,
                              const PictureBytes& pictureBytes, const QFont& baseFont)
{
    PasteboardItem item;
    RtfWriter rtf;
    rtf.fontFamily = baseFont.family();
    rtf.pointSize = baseFont.pointSizeF();
    item[pasteboard_type::Rtf] = rtf.document(paragraphs, pictureBytes);
    item[pasteboard_type::Html] = HtmlWriter::html(paragraphs, pictureBytes).toUtf8();
    item[pasteboard_type::PlainText] = plainText.toUtf8();
    if (const Run* picture = lonePicture(paragraphs)) {
        if (const auto found = pictureBytes.find(*picture->picture); found != pictureBytes.end())
            addPictureForms(item, found->second);
    }
    return item;
}

} // namespace zv::PasteboardWriter
