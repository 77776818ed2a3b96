#include "library/format/HtmlReader.h"
#include "RichTextPrinters.h"
#include "support/Fixture.h"
#include "support/RichTextBuilders.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

std::vector<Paragraph> read(const QByteArray& html)
{
    const auto result = richTextFromHTML(html);
    return result ? result->rich.paragraphs : std::vector<Paragraph> {};
}

struct ReadCase
{
    const char* name;
    QByteArray html;
    std::vector<Paragraph> paragraphs; // empty: the reader gives nothing
};

TEST(HtmlReader, ReadsStructureAndWhiteSpace)
{
    const ReadCase cases[] = {
        {"two paragraphs", "<p>Hello</p><p>World</p>", {para({text("Hello")}), para({text("World")})}},
        {"line break inside a paragraph", "<p>a<br>b</p>", {para({text("a\nb")})}},
        {"line break at the end of a paragraph", "<p>a<br></p><p>b</p>", {para({text("a")}), para({text("b")})}},
        {"line break between paragraphs", "<p>a</p><br><p>b</p>", {para({text("a")}), para({}), para({text("b")})}},
        {"empty paragraphs trimmed at the ends only",
         "<p></p><br><p> </p><p>a</p><p><br></p><p>b</p><br><div></div>",
         {para({text("a")}), para({}), para({text("b")})}},
        {"white space, comments and skipped elements only",
         " <!-- note --> <script>x()</script><style>p{}</style><title>t</title>",
         {}},
        {"skipped elements inside the body",
         "<p>a<select><option>no</option></select>b<svg><text>no</text></svg></p>",
         {para({text("ab")})}},
        {"bulleted list", "<ul><li>a</li><li>b</li></ul>", {{Bullet, 0, {text("a")}}, {Bullet, 0, {text("b")}}}},
        {"numbered list inside a bulleted item",
         "<ul><li>a<ol><li>b</li></ol></li></ul>",
         {{Bullet, 0, {text("a")}}, {Number, 1, {text("b")}}}},
        {"item outside any list", "<li>x</li>", {{Bullet, 0, {text("x")}}}},
        {"empty item between two others",
         "<ol><li>a</li><li></li><li>b</li></ol>",
         {{Number, 0, {text("a")}}, {Number, 0, {}}, {Number, 0, {text("b")}}}},
        {"table row", "<table><tr><td>a</td> <td>b</td><th>c</th></tr></table>", {para({text("a b c")})}},
        {"collapsed blanks", "<p>a\n    b</p>", {para({text("a b")})}},
        {"blank after a blank", "<p><span>a </span> b</p>", {para({text("a b")})}},
        {"no-break spaces collapse too", "<p>a&nbsp;&nbsp; b&nbsp;</p>", {para({text("a b")})}},
        {"preformatted", "<pre>a  \r\n  b\rc</pre>", {para({text("a  \n  b\nc")})}},
        {"text outside any element", "plain words", {para({text("plain words")})}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.html), c.paragraphs);
    }
}

TEST(HtmlReader, ReadsStylesAndLinks)
{
    const ReadCase cases[] = {
        {"bold element made normal", "<b style='font-weight: normal'>x</b>", {para({text("x")})}},
        {"weight 700", "<span style='font-weight:700'>x</span>", {para({bold("x")})}},
        {"weight 599", "<b><span style='font-weight:599'>x</span></b>", {para({text("x")})}},
        {"oblique", "<span style='font-style: oblique 10deg'>x</span>", {para({italic("x")})}},
        {"underline among other lines",
         "<span style='text-decoration: underline overline'>x</span>",
         {para({underlined("x")})}},
        {"important changes nothing", "<span style='FONT-WEIGHT : bold !important;'>x</span>", {para({bold("x")})}},
        {"a later declaration wins",
         "<u style='text-decoration:none;font-weight:bold;font-weight:lighter'>x</u>",
         {para({text("x")})}},
        {"pieces without a value are ignored", "<i style=':;font-style:;font-style'>x</i>", {para({italic("x")})}},
        {"styles nest",
         "<b>a<i>b<u>c</u></i></b><ins>d</ins><em>e</em>",
         {para({bold("a"), text("b", true, true), text("c", true, true, true), underlined("d"), italic("e")})}},
        {"secure web link", "<a href=' https://example.org/x\n'>t</a>", {para({linked("t", "https://example.org/x")})}},
        {"script link dropped", "<a href='javascript:alert(1)'>t</a>", {para({text("t")})}},
        {"mail link", "<a href='mailto:a@b.org'>m</a>", {para({linked("m", "mailto:a@b.org")})}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.html), c.paragraphs);
    }
}

TEST(HtmlReader, DecodesTheTextEncodings)
{
    const QString accented = QStringLiteral("<p>caf\u00e9 \u2022 \U0001F600</p>");
    QByteArray utf16le("\xFF\xFE", 2);
    utf16le.append(reinterpret_cast<const char*>(accented.utf16()), accented.size() * 2);
    QByteArray utf16be("\xFE\xFF", 2);
    for (QChar c : accented) {
        utf16be.append(char(c.unicode() >> 8));
        utf16be.append(char(c.unicode() & 0xff));
    }
    const ReadCase cases[] = {
        {"UTF-8", accented.toUtf8(), {para({text("caf\u00e9 \u2022 \U0001F600")})}},
        {"UTF-16 little-endian", utf16le, {para({text("caf\u00e9 \u2022 \U0001F600")})}},
        {"UTF-16 big-endian", utf16be, {para({text("caf\u00e9 \u2022 \U0001F600")})}},
        {"not UTF-8: Windows-1252", "<p>caf\xe9 \x93quoted\x94</p>", {para({text("caf\u00e9 \u201cquoted\u201d")})}},
        {"a meta charset cannot turn the text into another encoding",
         "<meta charset='utf-16'><p>caf\xc3\xa9</p>",
         {para({text("caf\u00e9")})}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.html), c.paragraphs);
    }
    EXPECT_FALSE(html::decodeHTMLData("\x81 undefined in 1252"));
    EXPECT_FALSE(html::decodeHTMLData("\xFF\xFE\x41")); // odd length
}

QByteArray dataUrl(const QByteArray& bytes, const char* type = "image/png")
{
    return "data:" + QByteArray(type) + ";base64," + bytes.toBase64();
}

struct ImageCase
{
    const char* name;
    QByteArray attributes;
    std::optional<qint64> width;
    std::optional<qint64> height;
};

TEST(HtmlReader, SizesPictures)
{
    const QByteArray picture = imageBytes(1200, 800, "PNG", Qt::blue);
    const ImageCase cases[] = {
        {"natural size, limited to 600 wide", "", 600, 400},
        {"width only", "width=300", 300, 200},
        {"height only", "height='100'", 150, 100},
        {"both", "width=50 height=20", 50, 20},
        {"decimal width", "width=12.5 height=10", 13, 10},
        {"pixels", "width=120px", 120, 80},
        {"percentage gives no size", "width='50%' height=20", 30, 20},
        {"unknown unit gives no size", "width=3em", 600, 400},
        {"zero width", "width=0", 600, 400},
        {"huge width", "width=" + QByteArray(400, '9'), 600, 400},
        {"huge width and height", "width=1" + QByteArray(300, '0') + " height=2", 600, 0},
    };
    const auto name = *RichText::pictureName(picture);
    for (const ImageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = richTextFromHTML("<p><img src='" + dataUrl(picture) + "' " + c.attributes + "></p>");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->rich.paragraphs,
                  std::vector<Paragraph> {para({test::picture(name.name, c.width, c.height)})});
        EXPECT_EQ(result->rich.pictures,
                  (std::map<QString, RichText::Picture> {{name.name, {"image/png", name.fileName, {}}}}));
        EXPECT_EQ(result->pictureData, (PictureBytes {{name.fileName, picture}}));
    }
}

TEST(HtmlReader, TakesOnlyRasterDataPictures)
{
    const QByteArray picture = imageBytes(4, 4, "PNG", Qt::blue);
    const QByteArray bmp = imageBytes(3, 2, "BMP", Qt::blue);
    EXPECT_TRUE(read("<p>a<img src='https://example.org/p.png'></p>") == std::vector<Paragraph> {para({text("a")})});
    EXPECT_TRUE(read("<p>a<img src='" + dataUrl("<svg/>", "image/svg+xml") + "'></p>") ==
                std::vector<Paragraph> {para({text("a")})});
    EXPECT_TRUE(read("<p>a<img src='data:image/png,plain'><img src='data:image/png;base64,!!'></p>") ==
                std::vector<Paragraph> {para({text("a")})});

    // Other raster formats become PNG; one picture used twice is stored once; styles and links skip pictures.
    const auto result =
        richTextFromHTML("<p><a href='https://x.org'><b><img src='" + dataUrl(bmp, "image/bmp") +
                         "'></b></a><img src=' " + dataUrl(picture) + " '><img src='" + dataUrl(picture) + "'></p>");
    ASSERT_TRUE(result);
    ASSERT_EQ(result->rich.paragraphs.size(), 1u);
    const auto& runs = result->rich.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].link);
    EXPECT_EQ(runs[0].width, 3);
    EXPECT_EQ(runs[1].picture, runs[2].picture);
    EXPECT_EQ(result->pictureData.size(), 2u);
    for (const auto& [file, bytes] : result->pictureData)
        EXPECT_EQ(RichText::imageType(bytes)->mimeType, "image/png");
}

TEST(HtmlReader, KeepsOnlyPicturesTheTextStillShows)
{
    // A picture in a paragraph that is dropped as empty... cannot happen: pictures make a paragraph non-empty.
    const auto result =
        richTextFromHTML("<p><img src='" + dataUrl(imageBytes(2, 2, "PNG", Qt::blue)) + "'></p><p>b</p>");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pictureData.size(), 1u);
    EXPECT_EQ(result->rich.pictures.size(), 1u);
}

TEST(HtmlReader, ReadsClipboardHtmlOfCommonApplications)
{
    const ReadCase cases[] = {
        {"browser",
         test::fixture("library/data/html/chromium.html"),
         {para({text("Release notes")}),
          para({text("Version "), bold("2.1"), text(" adds "), linked("documentation", "https://example.org/docs"),
                text(".")}),
          {Bullet, 0, {text("Faster "), italic("search")}},
          {Bullet, 0, {text("Fixes")}},
          {Number, 1, {bold("crash"), text(" on start")}}}},
        {"browser fragment",
         test::fixture("library/data/html/firefox.html"),
         {para({text("One item")}), para({text("Two items")})}},
        {"office suite",
         test::fixture("library/data/html/libreoffice.html"),
         {para({text("Sehr geehrte "), bold("Frau M\u00fcller"), text(",")}), para({}),
          para({italic("vielen Dank"), text(" f\u00fcr Ihre "), underlined("Nachricht"), text(".")}),
          para({text("Name Wert")})}},
        {"word processor",
         test::fixture("library/data/html/word.html"),
         {para({text("Dear "), bold("team"), text(",")}),
          para({text("Please read the "), linked("plan", "https://example.org/plan"), text(" "), bold("today")})}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.html.isEmpty());
        EXPECT_EQ(read(c.html), c.paragraphs);
    }
}

TEST(HtmlReader, SurvivesDeepNesting)
{
    const QByteArray deep = QByteArray("<span>").repeated(5000) + "x" + QByteArray("</span>").repeated(5000);
    EXPECT_NO_FATAL_FAILURE(richTextFromHTML(deep));
    EXPECT_EQ(read("<div>" + QByteArray("<b>").repeated(100) + "x</div>"), std::vector<Paragraph> {para({bold("x")})});
}

} // namespace
