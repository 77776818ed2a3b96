#include "library/format/PasteboardWriter.h"
#include "RichTextPrinters.h"
#include "library/RichText.h"
#include "library/format/HtmlWriter.h"
#include "library/format/RtfWriter.h"
#include "support/RichTextBuilders.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

std::vector<QString> types(const PasteboardItem& item)
{
    const QStringList keys = item.keys();
    return {keys.begin(), keys.end()};
}

const QString rtf = pasteboard_type::Rtf;
const QString html = pasteboard_type::Html;
const QString plain = pasteboard_type::PlainText;
const QString png = pasteboard_type::Png;
const QString tiff = pasteboard_type::Tiff;

TEST(PasteboardWriter, OffersTheFormsTheContentAllows)
{
    const QByteArray gif =
        QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    const PictureBytes pictures {{"png", imageBytes(6, 4, "PNG", Qt::red)}, {"gif", gif}};
    struct Case
    {
        const char* name;
        std::vector<Paragraph> paragraphs;
        std::vector<QString> types;
    } cases[] = {
        {"text only", {{{}, 0, {text("a", true)}}}, {html, rtf, plain}},
        {"one picture alone", {{{}, 0, {picture("png")}}}, {html, png, rtf, tiff, plain}},
        {"a GIF alone", {{{}, 0, {picture("gif")}}}, {html, png, rtf, tiff, plain}},
        {"a picture and a word", {{{}, 0, {picture("png"), text("w")}}}, {html, rtf, plain}},
        {"a picture without bytes", {{{}, 0, {picture("gone")}}}, {html, rtf, plain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PasteboardItem item =
            PasteboardWriter::pasteboardItem(c.paragraphs, RichText::plainText(c.paragraphs), pictures, QFont());
        EXPECT_EQ(types(item), c.types);
    }
}

TEST(PasteboardWriter, CarriesPlainTextHtmlAndPngBytes)
{
    const QByteArray pngBytes = imageBytes(6, 4, "PNG", Qt::red);
    const std::vector<Paragraph> onePicture {{{}, 0, {picture("p")}}};
    const PasteboardItem item = PasteboardWriter::pasteboardItem(onePicture, "", {{"p", pngBytes}}, QFont());
    EXPECT_EQ(item.value(png), pngBytes);
    EXPECT_FALSE(QImage::fromData(item.value(tiff), "TIFF").isNull());

    const std::vector<Paragraph> words {{Bullet, 0, {text("\u00e9t\u00e9")}}};
    const PasteboardItem textItem =
        PasteboardWriter::pasteboardItem(words, RichText::plainText(words), {}, QFont(QStringLiteral("Serif"), 15));
    EXPECT_EQ(textItem.value(plain), QString("\u2022 \u00e9t\u00e9").toUtf8());
    EXPECT_EQ(textItem.value(html), HtmlWriter::html(words, {}).toUtf8());
    EXPECT_TRUE(textItem.value(rtf).contains("{\\fonttbl{\\f0\\fnil Serif;}}"));
    EXPECT_TRUE(textItem.value(rtf).contains("\\fs30"));
    EXPECT_TRUE(textItem.value(rtf).contains("\\u233?t\\u233?"));
}

// The RTF must open with its formatting in an RTF reader that is not ours.
TEST(RtfWriter, OpensInAnotherRtfReader)
{
    const std::vector<Paragraph> paragraphs {
        {{}, 0, {text("Plain and "), text("strong words", true)}},
        {{}, 0, {text("see "), linked("the site", "https://example.org/page?a=1")}},
        {Bullet, 0, {text("first {item}")}},
        {Number, 1, {text("second\\item")}},
        {{}, 0, {picture("p")}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile file(dir.filePath("sample.rtf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(RtfWriter().document(paragraphs, {{"p", imageBytes(6, 4, "PNG", Qt::red)}}));
    file.close();

    QProcess unrtf;
    unrtf.setWorkingDirectory(dir.path());
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--html"), file.fileName()});
    ASSERT_TRUE(unrtf.waitForFinished(20000));
    ASSERT_EQ(unrtf.exitCode(), 0) << unrtf.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(unrtf.readAllStandardOutput());

    EXPECT_TRUE(out.contains(QRegularExpression("<b>\\s*strong words\\s*</b>"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("<a href=\"https://example.org/page\\?a=1\">"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("(\u2022|&bull;|&#8226;)(&nbsp;|\\s)*first \\{item\\}")))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression("1\\.(&nbsp;|\\s)*second\\\\item"))) << out.toStdString();
}

TEST(RtfWriter, PictureSizeFromTheFileOrTheImage)
{
    // Sizes come from the snippet file as any 64-bit number; one too large for twips takes the image's own size.
    const struct
    {
        std::optional<qint64> width, height;
        const char* goal;
    } cases[] = {
        {30, 20, "\\picwgoal600\\pichgoal400"},
        {{}, 0, "\\picwgoal120\\pichgoal80"},
        {9'000'000'000'000'000'000, 9'000'000'000'000'000'000, "\\picwgoal120\\pichgoal80"},
    };
    for (const auto& c : cases) {
        const QByteArray written = RtfWriter().document({{{}, 0, {picture("p", c.width, c.height)}}},
                                                        {{"p", imageBytes(6, 4, "PNG", Qt::red)}});
        EXPECT_TRUE(written.contains(c.goal)) << c.goal;
    }
}

} // namespace
