#include "library/format/RichTextJsonWriter.h"

#include "library/format/RichTextJsonMembers.h"

#include <algorithm>

namespace zv::RichTextJsonWriter {

using namespace rich_text_json;

namespace {

JsonValue runValue(const RichText::Run& run)
{
    JsonObject o;
    if (run.isPicture()) {
        o[kPicture] = *run.picture;
        if (run.width)
            o[kWidth] = *run.width;
        if (run.height)
            o[kHeight] = *run.height;
        return o;
    }
    o[kText] = run.text;
    if (run.bold)
        o[kBold] = true;
    if (run.italic)
        o[kItalic] = true;
    if (run.underline)
        o[kUnderline] = true;
    if (run.link)
        o[kLink] = *run.link;
    return o;
}

JsonValue paragraphValue(const RichText::Paragraph& p)
{
    JsonObject o;
    if (p.list) {
        o[kList] = listKindText(*p.list);
        if (p.level > 0)
            o[kLevel] = std::min<qint64>(p.level, RichText::maxLevel);
    }
    JsonArray runArray;
    runArray.reserve(p.runs.size());
    for (const RichText::Run& r : p.runs)
        runArray.push_back(runValue(r));
    o[kRuns] = std::move(runArray);
    return o;
}

} // namespace

JsonValue jsonValue(const RichText& rich, const QString& plainText)
{
    JsonObject o;
    o[kVersion] = 1;
    o[kTextSha] = RichText::sha256Hex(plainText);
    JsonArray paragraphArray;
    paragraphArray.reserve(rich.paragraphs.size());
    for (const RichText::Paragraph& p : rich.paragraphs)
        paragraphArray.push_back(paragraphValue(p));
    o[kParagraphs] = std::move(paragraphArray);
    if (!rich.pictures.empty()) {
        JsonObject pictureObject;
        for (const auto& [name, picture] : rich.pictures) {
            JsonObject po {{kType, picture.type}};
            if (picture.data)
                po[kData] = QString::fromLatin1(picture.data->toBase64());
            else if (picture.file)
                po[kFile] = *picture.file;
            pictureObject.emplace(name, std::move(po));
        }
        o[kPictures] = std::move(pictureObject);
    }
    return o;
}

} // namespace zv::RichTextJsonWriter
