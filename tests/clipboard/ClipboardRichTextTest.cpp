#include "clipboard/ClipboardRichText.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::pasteboard_type;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A rich text with one picture run per size, each picture named so that name order is the list order.
RichTextWithPictures picturesOfSizes(const std::vector<qint64>& sizes)
{
    RichTextWithPictures content;
    RichText::Paragraph paragraph;
    RichText::Run words;
    words.text = QStringLiteral("words");
    paragraph.runs.push_back(words);
    for (size_t i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("p%1").arg(i);
        const QString file = name + QStringLiteral(".png");
        content.rich.pictures[name] = RichText::Picture {QStringLiteral("image/png"), file, std::nullopt};
        content.pictureData[file] = QByteArray(sizes[i], 'x');
        RichText::Run run;
        run.picture = name;
        paragraph.runs.push_back(run);
    }
    content.rich.paragraphs.push_back(paragraph);
    return content;
}

QStringList keptNames(const RichTextWithPictures& content)
{
    QStringList names;
    for (const auto& [name, picture] : content.rich.pictures)
        names.append(name);
    QStringList inRuns;
    for (const RichText::Run& run : content.rich.paragraphs.front().runs) {
        if (run.picture)
            inRuns.append(*run.picture);
    }
    EXPECT_EQ(names, inRuns) << "runs of dropped pictures go with them";
    EXPECT_EQ(content.pictureData.size(), size_t(names.size()));
    return names;
}

} // namespace

TEST(ClipboardRichText, PictureLimits)
{
    const struct
    {
        const char* name;
        std::vector<qint64> sizes;
        QStringList kept;
    } cases[] = {
        {"one over 5 MiB is dropped wherever it stands", {1 * MiB, 6 * MiB, 2 * MiB}, {"p0", "p2"}},
        {"five of 4 MiB fill 20 MiB exactly; the last 1 MiB is dropped",
         {4 * MiB, 4 * MiB, 4 * MiB, 4 * MiB, 4 * MiB, 1 * MiB},
         {"p0", "p1", "p2", "p3", "p4"}},
        {"1 MiB first: the fifth 4 MiB is dropped",
         {1 * MiB, 4 * MiB, 4 * MiB, 4 * MiB, 4 * MiB, 4 * MiB},
         {"p0", "p1", "p2", "p3", "p4"}},
        {"exactly 5 MiB stays", {5 * MiB}, {"p0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextWithPictures content = picturesOfSizes(c.sizes);
        ClipboardRichText::applyPictureLimits(content);
        EXPECT_EQ(keptNames(content), c.kept);
    }
}

TEST(ClipboardRichText, ChoosesTheFirstReadableForm)
{
    const QByteArray boldRtf = "{\\rtf1 \\b from rtf\\b0}";
    const QByteArray boldHtml = "<b>from html</b>";
    const struct
    {
        const char* name;
        ClipboardPayload payload;
        std::optional<QString> text;
        bool rich;
    } cases[] = {
        {"RTF before HTML in one item", {{{Rtf, boldRtf}, {Html, boldHtml}}}, "from rtf", true},
        {"HTML of the first item before RTF of the second", {{{Html, boldHtml}}, {{Rtf, boldRtf}}}, "from html", true},
        {"broken RTF falls back to HTML", {{{Rtf, "not rtf"}, {Html, boldHtml}}}, "from html", true},
        {"an unreadable RTFD is passed over", {{{FlatRtfd, "rtfd"}, {Rtf, boldRtf}}}, "from rtf", true},
        {"plain RTF gives no rich text", {{{Rtf, "{\\rtf1 just words}"}}}, "just words", false},
        {"RTF without text gives empty text", {{{Rtf, "{\\rtf1 }"}}}, "", false},
        {"no formatted form", {{{PlainText, "x"}}}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = ClipboardRichText::fromPayload(c.payload);
        ASSERT_EQ(result.has_value(), c.text.has_value());
        if (!result)
            continue;
        EXPECT_EQ(result->text, *c.text);
        EXPECT_EQ(result->rich.has_value(), c.rich);
        if (!c.rich) {
            EXPECT_TRUE(result->pictures.empty());
        }
    }
}

TEST(ClipboardRichText, ContentWhoseOnlyFormattingWasADroppedPictureBecomesPlain)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    png.append(QByteArray(6 * MiB, '\0')); // still a PNG by its header, now too large
    const QByteArray rtf = "{\\rtf1 text {\\pict\\pngblip " + png.toHex() + "}}";
    const auto result = ClipboardRichText::fromPayload({{{Rtf, rtf}}});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, QStringLiteral("text "));
    EXPECT_FALSE(result->rich);
    EXPECT_TRUE(result->pictures.empty());
}
