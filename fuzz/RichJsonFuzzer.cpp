#include "FuzzSupport.h"
#include "library/RichText.h"
#include "library/RichTextPlaceholders.h"
#include "library/format/HtmlWriter.h"
#include "library/format/RichTextJsonReader.h"
#include "library/format/RichTextJsonWriter.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

namespace {

Placeholders::Context fixedContext()
{
    return {Date::fromSeconds(1772697907), QStringLiteral("clip"), QStringLiteral("de_DE"),
            QStringLiteral("Europe/Berlin"), QStringLiteral("en_US")};
}

} // namespace

// Reads a "rich" member, then runs everything that consumes a rich text: normalising, writing and reading back,
// HTML, plain text and placeholder expansion. An even first byte stamps the right text hash, so that the reader
// gets past the staleness check instead of stopping there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QString plain = QStringLiteral("plain");
    Result<JsonValue> parsed = JsonValue::parse(fuzzBytes(data + 1, size - 1));
    if (!parsed)
        return 0;
    JsonValue value = std::move(parsed).value();
    if (data[0] % 2 == 0) {
        if (JsonObject* object = value.object())
            (*object)[QStringLiteral("text_sha256")] = RichText::sha256Hex(plain);
    }
    const RichTextJsonReading reading = RichTextJsonReader::read(value, plain);
    if (reading.outcome != RichTextJsonOutcome::Rich)
        return 0;

    const RichText rich = reading.rich.normalized();
    // What the form does not keep: the level of an ordinary paragraph, and CR LF pairs inside runs.
    std::vector<RichText::Paragraph> kept = rich.paragraphs;
    for (RichText::Paragraph& p : kept) {
        if (!p.list)
            p.level = 0;
        for (RichText::Run& r : p.runs)
            r.text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    }
    const RichTextJsonReading back = RichTextJsonReader::read(RichTextJsonWriter::jsonValue(rich, plain), plain);
    if (back.outcome != RichTextJsonOutcome::Rich ||
        back.rich.normalized().paragraphs != RichText {kept, {}}.normalized().paragraphs)
        std::abort();

    PictureBytes bytes;
    for (const auto& [name, picture] : rich.pictures) {
        if (picture.data)
            bytes[name] = *picture.data;
    }
    (void)HtmlWriter::html(rich.paragraphs, bytes);
    const auto expanded = RichTextPlaceholders::expandingPlaceholders(rich, fixedContext());
    (void)RichText::plainText(expanded.rich.paragraphs);
    (void)Placeholders::expand(RichText::plainText(rich.paragraphs), fixedContext());
    return 0;
}
