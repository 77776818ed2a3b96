#include "RichTextPrinters.h"
#include "library/RichText.h"
#include "library/RichTextQt.h"
#include "support/RichTextBuilders.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

QStringList blockTexts(const QTextDocument& document)
{
    QStringList texts;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

QFont baseFont()
{
    return QFont(QStringLiteral("Sans"), 13);
}

TEST(RichTextDocument, WritesListMarkersAsText)
{
    const std::vector<Paragraph> paragraphs {{Number, 0, {text("a")}},
                                             {Number, 0, {text("b")}},
                                             {Bullet, 1, {text("c")}},
                                             {Number, 0, {text("d")}},
                                             {{}, 0, {text("e")}}};
    const auto document = RichTextQt::attributedString(paragraphs, baseFont(), {});
    EXPECT_EQ(blockTexts(*document), QStringList({"\t1.\ta", "\t2.\tb", "\t\u2022\tc", "\t1.\td", "e"}));
}

TEST(RichTextDocument, IndentsListItemsOnTheBlockFormat)
{
    const auto document =
        RichTextQt::attributedString({{{}, 0, {text("a")}}, {Bullet, 3, {text("b")}}}, baseFont(), {});
    const QTextBlockFormat plain = document->begin().blockFormat();
    EXPECT_FALSE(plain.hasProperty(RichTextQt::ListKindProperty));
    EXPECT_EQ(plain.leftMargin(), 0);

    const QTextBlockFormat item = document->begin().next().blockFormat();
    EXPECT_EQ(item.intProperty(RichTextQt::ListKindProperty), 1);
    EXPECT_EQ(item.intProperty(RichTextQt::ListLevelProperty), 3);
    EXPECT_EQ(item.leftMargin(), 112);
    EXPECT_EQ(item.textIndent(), -112);
    ASSERT_EQ(item.tabPositions().size(), 2);
    EXPECT_EQ(item.tabPositions()[0].position, 92);
    EXPECT_EQ(item.tabPositions()[1].position, 112);
    EXPECT_EQ(document->begin().next().textList(), nullptr);
}

TEST(RichTextDocument, RoundTripsParagraphsListsStylesAndPictures)
{
    const QByteArray png = imageBytes(40, 20);
    const QByteArray jpeg = imageBytes(30, 30, "JPEG");
    const auto pngName = *RichText::pictureName(png);
    const auto jpegName = *RichText::pictureName(jpeg);
    RichText rich;
    rich.paragraphs = {
        {{}, 0, {text("plain "), text("bold", true), text(" it", false, true), text("under", false, false, true)}},
        {Number, 0, {text("link", true, false, false, "https://example.org/a")}},
        {Number, 0, {text("soft\nbreak")}},
        {Bullet, 8, {text("deep")}},
        {{}, 0, {}},
        {{}, 0, {text("pic "), picture(pngName.name, 20, 10), picture(jpegName.name)}},
        {{}, 0, {text("\ttab kept")}},
    };
    const PictureBytes bytes {{pngName.name, png}, {jpegName.name, jpeg}};
    const auto document = RichTextQt::attributedString(rich.paragraphs, baseFont(), bytes);
    EXPECT_EQ(document->begin().next().next().text(), "\t2.\tsoft\u2028break");

    const RichTextWithPictures back = RichTextQt::initAttributedString(*document);
    RichText expected = rich;
    expected.paragraphs[5].runs[2].width = 30; // an unsized picture takes the image's own size
    expected.paragraphs[5].runs[2].height = 30;
    expected.pictures = {{pngName.name, {"image/png", pngName.fileName, {}}},
                         {jpegName.name, {"image/jpeg", jpegName.fileName, {}}}};
    EXPECT_EQ(back.rich, expected);
    EXPECT_EQ(back.pictureData, (PictureBytes {{pngName.fileName, png}, {jpegName.fileName, jpeg}}));
}

// Blocks with their list properties, then fragments with the formatting a rich text keeps.
QStringList describe(const QTextDocument& document)
{
    QStringList lines;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        lines << QStringLiteral("block %1 %2 %3")
                     .arg(f.intProperty(RichTextQt::ListKindProperty))
                     .arg(f.intProperty(RichTextQt::ListLevelProperty))
                     .arg(f.leftMargin());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat c = it.fragment().charFormat();
            if (c.isImageFormat()) {
                const QTextImageFormat image = c.toImageFormat();
                lines << QStringLiteral("  image %1x%2").arg(image.width()).arg(image.height());
                continue;
            }
            lines << QStringLiteral("  \"%1\" %2%3%4 %5")
                         .arg(it.fragment().text())
                         .arg(c.font().bold() ? "b" : "-")
                         .arg(c.font().italic() ? "i" : "-")
                         .arg(c.fontUnderline() ? "u" : "-")
                         .arg(c.anchorHref());
        }
    }
    return lines;
}

TEST(RichTextDocument, RoundTripsAnEditedDocument)
{
    // A document as the editor leaves it: typed runs, a list item with its marker, a picture.
    const QByteArray png = imageBytes(16, 8);
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org"));
    link.setFontUnderline(true);
    cursor.insertText(QStringLiteral("Hello "));
    cursor.insertText(QStringLiteral("bold"), bold);
    cursor.insertText(QStringLiteral(" and a "), QTextCharFormat());
    cursor.insertText(QStringLiteral("link"), link);
    QTextBlockFormat item;
    item.setProperty(RichTextQt::ListKindProperty, 2);
    item.setProperty(RichTextQt::ListLevelProperty, 1);
    cursor.insertBlock(item, QTextCharFormat());
    cursor.insertText(QStringLiteral("\t1.\tfirst\u2028line"));
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertImage(*RichTextQt::pictureAttachment(document, png, 8, 4));

    const RichTextWithPictures rich = RichTextQt::initAttributedString(document);
    PictureBytes byName;
    for (const auto& [name, picture] : rich.rich.pictures)
        byName[name] = rich.pictureData.at(*picture.file);
    const auto again = RichTextQt::attributedString(rich.rich.paragraphs, QFont(), byName);

    const QStringList expected {"block 0 0 0",
                                "  \"Hello \" --- ",
                                "  \"bold\" b-- ",
                                "  \" and a \" --- ",
                                "  \"link\" --u https://example.org",
                                "block 2 1 56",
                                "  \"\t1.\tfirst\u2028line\" --- ",
                                "block 0 0 0",
                                "  image 8x4"};
    EXPECT_EQ(describe(*again), expected);
}

TEST(RichTextDocument, LeavesOutPicturesWithoutLoadableBytes)
{
    const auto document = RichTextQt::attributedString({{{}, 0, {text("a"), picture("missing"), picture("broken")}}},
                                                       baseFont(), {{"broken", "GIF8 no"}});
    EXPECT_EQ(blockTexts(*document), QStringList {"a"});
}

struct PlainCase
{
    const char* name;
    QString text;
    std::vector<Paragraph> paragraphs;
};

TEST(RichTextDocument, ReadsPlainDocuments)
{
    const PlainCase cases[] = {
        {"empty", "", {{{}, 0, {}}}},
        {"trailing line feed", "a\n", {{{}, 0, {text("a")}}, {{}, 0, {}}}},
        {"carriage returns break paragraphs",
         "a\r\nb\rc",
         {{{}, 0, {text("a")}}, {{}, 0, {text("b")}}, {{}, 0, {text("c")}}}},
        {"marker skipped", "\t\u2022\titem", {{{}, 0, {text("item")}}}},
        {"no second tab among the first 17 units", "\t1234567890123456\tx", {{{}, 0, {text("\t1234567890123456\tx")}}}},
        {"second tab at unit 16", "\t123456789012345\tx", {{{}, 0, {text("x")}}}},
        {"lone tab", "\t", {{{}, 0, {text("\t")}}}},
    };
    for (const PlainCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.setPlainText(c.text);
        EXPECT_EQ(RichTextQt::initAttributedString(document).rich.paragraphs, c.paragraphs);
    }
}

TEST(RichTextDocument, ReadsListsThatQtBuiltItself)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<ol><li>one</li><ul><li>two</li></ul></ol>"));
    const std::vector<Paragraph> expected {{Number, 0, {text("one")}}, {Bullet, 1, {text("two")}}};
    EXPECT_EQ(RichTextQt::initAttributedString(document).rich.paragraphs, expected);
}

struct AttachmentCase
{
    const char* name;
    QByteArray bytes;
    double width;
    double height;
    std::optional<qint64> runWidth;
    std::optional<qint64> runHeight;
};

TEST(RichTextDocument, SizesPicturesFromAttachments)
{
    const QByteArray brokenPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + "not really";
    const AttachmentCase cases[] = {
        {"wider than 600 points", imageBytes(8, 8), 1200, 801, 600, 401},
        {"height beyond range", imageBytes(8, 8), 10, 1e30, 10, std::nullopt},
        {"no bounds: the image's size", imageBytes(700, 70), 0, 0, 600, 60},
        {"no bounds and no image", brokenPng, 0, 0, 100, 100},
    };
    for (const AttachmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.addResource(QTextDocument::ImageResource, QUrl("zv-picture:x"), c.bytes);
        QTextImageFormat format;
        format.setName(QStringLiteral("zv-picture:x"));
        if (c.width > 0) {
            format.setWidth(c.width);
            format.setHeight(c.height);
        }
        QTextCursor(&document).insertImage(format);
        const RichTextWithPictures back = RichTextQt::initAttributedString(document);
        ASSERT_EQ(back.rich.paragraphs.size(), 1u);
        ASSERT_EQ(back.rich.paragraphs[0].runs.size(), 1u);
        const TRun& run = back.rich.paragraphs[0].runs[0];
        EXPECT_EQ(run.width, c.runWidth);
        EXPECT_EQ(run.height, c.runHeight);
        EXPECT_EQ(back.pictureData.begin()->second, c.bytes);
    }
}

TEST(RichTextDocument, ReencodesPicturesOfOtherFormatsAsPng)
{
    const QByteArray bmp = imageBytes(4, 3, "BMP");
    const auto document = RichTextQt::attributedString({{{}, 0, {picture("b")}}}, baseFont(), {{"b", bmp}});
    const RichTextWithPictures back = RichTextQt::initAttributedString(*document);
    ASSERT_EQ(back.pictureData.size(), 1u);
    EXPECT_EQ(RichText::imageType(back.pictureData.begin()->second)->mimeType, "image/png");
    EXPECT_EQ(back.rich.paragraphs[0].runs[0].width, 4);
}

} // namespace

namespace {

QTextImageFormat firstPictureFormat(const QTextDocument& document)
{
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat();
        }
    }
    return {};
}

} // namespace

// A large picture is shown from a decoding at the size it is shown, made on a worker, and a blank of that size until
// then: the main thread never decodes it whole. Its own bytes are what the document gives back.
TEST(RichTextDocument, DecodesLargePicturesAtTheirShownSizeOnAWorker)
{
    QImage big(2000, 1500, QImage::Format_RGB32);
    big.fill(Qt::red);
    const QByteArray png = *RichTextQt::pngData(big);
    const auto name = *RichText::pictureName(png);
    const auto document =
        RichTextQt::attributedString({{{}, 0, {picture(name.name, 200, 150)}}}, baseFont(), {{name.name, png}});
    const QUrl url(firstPictureFormat(*document).name());
    const QVariant blank = document->resource(QTextDocument::ImageResource, url);
    ASSERT_EQ(blank.typeId(), QMetaType::QImage);
    EXPECT_EQ(blank.value<QImage>().size(), QSize(200, 150));

    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    const QImage shown = document->resource(QTextDocument::ImageResource, url).value<QImage>();
    EXPECT_EQ(shown.size(), QSize(200, 150));
    EXPECT_EQ(shown.pixelColor(100, 75), QColor(Qt::red));
    const RichTextWithPictures back = RichTextQt::initAttributedString(*document);
    ASSERT_EQ(back.pictureData.size(), 1u);
    EXPECT_EQ(back.pictureData.begin()->second, png);
}
