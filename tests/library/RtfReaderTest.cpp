#include "library/format/RtfReader.h"
#include "support/Fixture.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace zv;

namespace {

QString runText(const RichText::Paragraph& paragraph)
{
    QString text;
    for (const RichText::Run& run : paragraph.runs)
        text += run.text;
    return text;
}

const RichText::Run* runWithText(const RichText& rich, const QString& text)
{
    for (const RichText::Paragraph& paragraph : rich.paragraphs) {
        for (const RichText::Run& run : paragraph.runs) {
            if (run.text == text)
                return &run;
        }
    }
    return nullptr;
}

QByteArray jpegBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

} // namespace

// Made by the office suite itself from the HTML file beside it:
//   soffice --headless --infilter="HTML (StarWriter)" --convert-to rtf libreoffice-writer.html
// Its font, colour, style, list and information tables, character runs in groups, a hyperlink field and a
// picture with a fallback and a vertical scale.
TEST(RtfReader, ReadsAnOfficeSuiteDocument)
{
    const auto read = readRtf(test::fixture("library/data/rtf/libreoffice-writer.rtf"));
    ASSERT_TRUE(read);
    const RichText& rich = read->rich;
    ASSERT_EQ(rich.paragraphs.size(), 7u);

    EXPECT_EQ(runText(rich.paragraphs[0]),
              QStringLiteral("Plain start, bold, italic and underlined words – café “quoted”."));
    ASSERT_TRUE(runWithText(rich, QStringLiteral("bold")));
    EXPECT_TRUE(runWithText(rich, QStringLiteral("bold"))->bold);
    EXPECT_TRUE(runWithText(rich, QStringLiteral("italic"))->italic);
    EXPECT_TRUE(runWithText(rich, QStringLiteral("underlined"))->underline);
    EXPECT_FALSE(runWithText(rich, QStringLiteral(", "))->bold);

    const RichText::Run* link = runWithText(rich, QStringLiteral("the site"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->link, QStringLiteral("https://example.com/page?a=1"));
    EXPECT_EQ(runText(rich.paragraphs[1]), QStringLiteral("See the site now."));

    const struct
    {
        size_t index;
        RichText::ListKind kind;
        int level;
        const char* text;
    } lists[] = {
        {2, RichText::ListKind::Bullet, 0, "First bullet"},
        {3, RichText::ListKind::Bullet, 1, "Nested bullet"},
        {4, RichText::ListKind::Number, 0, "First number"},
        {5, RichText::ListKind::Number, 0, "Second number"},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.text);
        EXPECT_EQ(rich.paragraphs[l.index].list, l.kind);
        EXPECT_EQ(rich.paragraphs[l.index].level, l.level);
        EXPECT_EQ(runText(rich.paragraphs[l.index]), QString::fromUtf8(l.text)) << "the marker is not text";
    }
    EXPECT_FALSE(rich.paragraphs[0].list);

    const RichText::Paragraph& pictureParagraph = rich.paragraphs[6];
    ASSERT_EQ(pictureParagraph.runs.size(), 2u) << "the fallback picture is left out";
    const RichText::Run& picture = pictureParagraph.runs[1];
    ASSERT_TRUE(picture.picture);
    EXPECT_EQ(picture.width, 3) << "60 twips";
    EXPECT_EQ(picture.height, 2) << "45 twips at 88 %, rounded";
    ASSERT_EQ(rich.pictures.size(), 1u);
    const RichText::Picture& stored = rich.pictures.at(*picture.picture);
    EXPECT_EQ(stored.type, QStringLiteral("image/png"));
    ASSERT_TRUE(stored.file);
    const QImage image = QImage::fromData(read->pictureData.at(*stored.file));
    EXPECT_EQ(image.size(), QSize(4, 3));
}

TEST(RtfReader, EdgeCases)
{
    const QByteArray jpeg = jpegBytes();
    const struct
    {
        const char* name;
        QByteArray rtf;
        std::optional<QString> plain; // none: not read
        int pictures;
    } cases[] = {
        {"not RTF", "hello", std::nullopt, 0},
        {"empty document", "{\\rtf1}", QString(), 0},
        {"unicode with a two-byte fallback", "{\\rtf1\\uc2 a\\u8364\\'80\\'80b}", QStringLiteral("a€b"), 0},
        {"negative unicode", "{\\rtf1 \\u-10179?\\u-8704?}", QStringLiteral("😀"), 0},
        {"escaped braces and backslash", "{\\rtf1 a\\{b\\}c\\\\d}", QStringLiteral("a{b}c\\d"), 0},
        {"unknown optional destination", "{\\rtf1 a{\\*\\unknown hidden}b}", QStringLiteral("ab"), 0},
        {"line break and tab", "{\\rtf1 a\\line b\\tab c}", QStringLiteral("a\nb\tc"), 0},
        {"jpeg picture from binary",
         QByteArray("{\\rtf1 {\\pict\\jpegblip\\bin") + QByteArray::number(jpeg.size()) + " " + jpeg + "}}", QString(),
         1},
        {"other picture format", "{\\rtf1 x{\\pict\\wmetafile8 0102}}", QStringLiteral("x"), 0},
        {"png header but declared jpeg", "{\\rtf1 {\\pict\\jpegblip 89504e47}}", QString(), 0},
        {"unterminated", "{\\rtf1 {\\b open", QStringLiteral("open"), 0},
        {"deep nesting", "{\\rtf1 " + QByteArray(5000, '{') + "deep" + QByteArray(5000, '}') + "}", QString(), 0},
        {"huge parameter", "{\\rtf1 \\uc99999999999999 a\\u99999999999 b}", QStringLiteral("a"), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = readRtf(c.rtf);
        ASSERT_EQ(read.has_value(), c.plain.has_value());
        if (!read)
            continue;
        EXPECT_EQ(RichText::plainText(read->rich.paragraphs), *c.plain);
        EXPECT_EQ(int(read->rich.pictures.size()), c.pictures);
        EXPECT_EQ(int(read->pictureData.size()), c.pictures);
    }
}
