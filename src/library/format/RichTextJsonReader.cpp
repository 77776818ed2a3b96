#include "library/format/RichTextJsonReader.h"

#include "core/Base64.h"
#include "core/Text.h"
#include "library/format/RichTextJsonMembers.h"

#include <algorithm>
#include <cmath>

namespace zv::RichTextJsonReader {

using namespace rich_text_json;

namespace {

// A JSON number usable as a 64-bit integer: finite and inside the signed range.
std::optional<double> integralRange(const JsonValue* v)
{
    if (!v || !v->number())
        return std::nullopt;
    const double d = *v->number();
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return d;
}

bool isTrue(const JsonValue* v)
{
    return v && v->boolean() && *v->boolean();
}

std::optional<qint64> roundedSize(const JsonValue* v)
{
    const auto d = integralRange(v);
    if (!d)
        return std::nullopt;
    const double r = std::round(*d); // halves away from zero
    if (r >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(r);
}

RichText::Run readRun(const JsonValue& object)
{
    RichText::Run run;
    if (const JsonValue* picture = object.member(kPicture); picture && picture->string()) {
        run.picture = *picture->string();
        run.width = roundedSize(object.member(kWidth));
        run.height = roundedSize(object.member(kHeight));
        return run;
    }
    if (const JsonValue* t = object.member(kText); t && t->string())
        run.text = text::lfLineBreaks(*t->string());
    run.bold = isTrue(object.member(kBold));
    run.italic = isTrue(object.member(kItalic));
    run.underline = isTrue(object.member(kUnderline));
    if (const JsonValue* link = object.member(kLink);
        link && link->string() && RichText::isAllowedLink(*link->string()))
        run.link = *link->string();
    return run;
}

RichText::Paragraph readParagraph(const JsonValue& object)
{
    RichText::Paragraph p;
    if (const JsonValue* list = object.member(kList); list && list->string()) {
        if (*list->string() == QLatin1String("bullet"))
            p.list = RichText::ListKind::Bullet;
        else if (*list->string() == QLatin1String("number"))
            p.list = RichText::ListKind::Number;
    }
    if (const auto level = integralRange(object.member(kLevel)))
        p.level = std::clamp<qint64>(qint64(std::trunc(*level)), 0, RichText::maxLevel);
    if (const JsonValue* runs = object.member(kRuns); runs && runs->array()) {
        for (const JsonValue& element : *runs->array()) {
            if (element.isObject())
                p.runs.push_back(readRun(element));
        }
    }
    return p;
}

std::optional<RichText::Picture> readPicture(const JsonValue& value)
{
    const JsonObject* object = value.object();
    if (!object || object->empty())
        return std::nullopt;
    const JsonValue* type = value.member(kType);
    if (!type || !type->string())
        return std::nullopt;
    RichText::Picture picture;
    picture.type = *type->string();
    if (const JsonValue* file = value.member(kFile);
        file && file->string() && RichText::isSafeFileName(*file->string()))
        picture.file = *file->string();
    if (const JsonValue* data = value.member(kData); data && data->string())
        picture.data = base64::decodeStrict(*data->string());
    return picture;
}

} // namespace

RichTextJsonReading read(const JsonValue& value, const QString& plainText)
{
    const JsonObject* object = value.object();
    if (!object || object->empty())
        return {};
    const auto version = integralRange(value.member(kVersion));
    if (!version || std::trunc(*version) != 1)
        return {};
    const JsonValue* hash = value.member(kTextSha);
    if (!hash || !hash->string() || hash->string()->toLower() != RichText::sha256Hex(plainText))
        return {RichTextJsonOutcome::Stale, {}};

    RichTextJsonReading reading {RichTextJsonOutcome::Rich, {}};
    if (const JsonValue* paragraphs = value.member(kParagraphs); paragraphs && paragraphs->array()) {
        for (const JsonValue& element : *paragraphs->array()) {
            if (element.isObject())
                reading.rich.paragraphs.push_back(readParagraph(element));
        }
    }
    if (const JsonValue* pictures = value.member(kPictures); pictures && pictures->object()) {
        for (const auto& [name, pictureValue] : *pictures->object()) {
            if (auto picture = readPicture(pictureValue))
                reading.rich.pictures.emplace(name, std::move(*picture));
        }
    }
    return reading;
}

} // namespace zv::RichTextJsonReader
