#include "ClipboardRichText.h"

#include "library/PictureLimits.h"
#include "library/format/PasteboardReader.h"

#include <QSet>

namespace zv {

namespace {

std::optional<RichTextWithPictures> readItem(const PasteboardItem& item)
{
    return PasteboardReader::richText([&item](RichTextForm form) {
        const QString& type = form == RichTextForm::Rtf ? pasteboard_type::Rtf : pasteboard_type::Html;
        return item.contains(type) ? QList<QByteArray> {item.value(type)} : QList<QByteArray> {};
    });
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
        if (!PictureLimits::checkSize(size, total))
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
