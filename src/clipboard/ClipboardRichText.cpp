#include "ClipboardRichText.h"

#include "RtfReader.h"
#include "library/HtmlReader.h"

#include <QSet>

namespace zv {

namespace {

std::optional<RichTextWithPictures> readItem(const PasteboardItem& item)
{
    if (item.contains(pasteboard_type::Rtf)) {
        if (std::optional<RichTextWithPictures> rtf = readRtf(item.value(pasteboard_type::Rtf)))
            return rtf;
    }
    if (item.contains(pasteboard_type::Html))
        return richTextFromHTML(item.value(pasteboard_type::Html));
    return std::nullopt;
}

} // namespace

void ClipboardRichText::applyPictureLimits(RichTextWithPictures& content)
{
    QSet<QString> dropped;
    qint64 total = 0;
    // std::map iterates by picture name, ascending.
    for (const auto& [name, picture] : content.rich.pictures) {
        const qint64 size =
            picture.file && content.pictureData.count(*picture.file) ? content.pictureData.at(*picture.file).size() : 0;
        if (size <= maxPictureBytes && total + size <= maxTotalPictureBytes)
            total += size;
        else
            dropped.insert(name);
    }
    for (const QString& name : dropped) {
        const RichText::Picture picture = content.rich.pictures.at(name);
        content.rich.pictures.erase(name);
        if (picture.file)
            content.pictureData.erase(*picture.file);
    }
    if (dropped.isEmpty())
        return;
    for (RichText::Paragraph& paragraph : content.rich.paragraphs)
        std::erase_if(paragraph.runs,
                      [&](const RichText::Run& run) { return run.picture && dropped.contains(*run.picture); });
}

std::optional<ClipboardRichText> ClipboardRichText::fromPayload(const ClipboardPayload& payload)
{
    for (const PasteboardItem& item : payload) {
        std::optional<RichTextWithPictures> content = readItem(item);
        if (!content)
            continue;
        applyPictureLimits(*content);
        ClipboardRichText result;
        result.text = RichText::plainText(content->rich.paragraphs);
        if (RichText::hasFormatting(content->rich.paragraphs)) {
            result.rich = std::move(content->rich);
            result.pictures = std::move(content->pictureData);
        }
        return result;
    }
    return std::nullopt;
}

} // namespace zv
