#include "clipboard/ClipboardCapture.h"
#include "support/FakePasteboard.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::pasteboard_type;
using zv::test::FakePasteboard;

namespace {

QByteArray bytes(qsizetype size, char fill = 'x')
{
    return QByteArray(size, fill);
}

QByteArray rtf(const char* body)
{
    return QByteArray("{\\rtf1\\ansi ") + body + "}";
}

QByteArray validTiffLargerThan(qsizetype size)
{
    QImage image(700, 700, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "tiff");
    writer.setCompression(0);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    EXPECT_GT(tiff.size(), size);
    return tiff;
}

// A real TIFF of exactly `size` bytes: a small picture, then padding that readers skip.
QByteArray validTiffOfSize(qsizetype size)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buffer, "tiff").write(image));
    EXPECT_LT(tiff.size(), size);
    tiff.append(QByteArray(size - tiff.size(), '\0'));
    EXPECT_FALSE(QImage::fromData(tiff, "TIFF").isNull());
    return tiff;
}

std::optional<ClipboardCapture> captureOf(const QList<PasteboardItem>& items)
{
    FakePasteboard pasteboard;
    pasteboard.copyFromElsewhere(items);
    return ClipboardCapture::read(pasteboard);
}

} // namespace

TEST(ClipboardCapture, NeverRecordsContentCarryingAMarker)
{
    const PasteboardItem text {{PlainText, "secret"}};
    for (const QString& marker : ClipboardCapture::skippedTypes()) {
        SCOPED_TRACE(marker.toStdString());
        PasteboardItem marked = text;
        marked.insert(marker, QByteArray());
        EXPECT_FALSE(captureOf({marked}));
        EXPECT_FALSE(captureOf({text, marked})) << "a marker on a later item skips the whole copy";
    }
    EXPECT_TRUE(captureOf({text}));
    EXPECT_EQ(ClipboardCapture::skippedTypes().size(), 8);
}

TEST(ClipboardCapture, KeepsOnePictureFormPerItem)
{
    const QByteArray png = "\x89PNG-not-really";
    const struct
    {
        const char* name;
        PasteboardItem item;
        QStringList expectedTypes;
    } cases[] = {
        {"PNG beside TIFF", {{Png, png}, {Tiff, bytes(10)}}, {Png}},
        {"TIFF of exactly the threshold", {{Tiff, validTiffOfSize(1'048'576)}}, {Tiff}},
        {"TIFF one byte over the threshold", {{Tiff, validTiffOfSize(1'048'577)}}, {Png}},
        {"valid TIFF above the threshold", {{Tiff, validTiffLargerThan(1'048'576)}}, {Png}},
        {"undecodable TIFF above the threshold", {{Tiff, bytes(2'000'000)}}, {Tiff}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto capture = captureOf({c.item});
        ASSERT_TRUE(capture);
        EXPECT_EQ(capture->kind, ClipboardItem::Kind::Picture);
        ASSERT_EQ(capture->items.size(), 1);
        EXPECT_EQ(capture->items.front().keys(), c.expectedTypes);
        EXPECT_TRUE(capture->text.isEmpty());
    }
    const auto converted = captureOf({{{Tiff, validTiffLargerThan(1'048'576)}}});
    EXPECT_FALSE(QImage::fromData(converted->items.front().value(Png), "png").isNull());
}

TEST(ClipboardCapture, FitsTheSizeLimit)
{
    const qint64 limit = ClipboardCapture::sizeLimit;
    const struct
    {
        const char* name;
        ClipboardPayload items;
        std::optional<QStringList> keptTypes; // none: no capture
    } cases[] = {
        {"text with an oversized picture loses the picture",
         {{{PlainText, "abc"}, {Png, bytes(30'000'000)}}},
         QStringList {PlainText}},
        {"plain text over the limit", {{{PlainText, bytes(25'000'000)}}}, std::nullopt},
        {"picture alone over the limit", {{{Png, bytes(25'000'000)}}}, std::nullopt},
        {"RTFD goes when text and RTF fit",
         {{{PlainText, "abc"}, {Rtf, rtf("abc")}, {FlatRtfd, bytes(limit)}}},
         QStringList {PlainText, Rtf}},
        {"exactly the limit is kept", {{{PlainText, bytes(limit)}}}, QStringList {PlainText}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto capture = ClipboardCapture::make(c.items);
        ASSERT_EQ(capture.has_value(), c.keptTypes.has_value());
        if (capture) {
            QStringList types = capture->items.front().keys();
            QStringList expected = *c.keptTypes;
            types.sort();
            expected.sort();
            EXPECT_EQ(types, expected);
            EXPECT_EQ(capture->byteSize, ClipboardCapture::byteCount(capture->items));
        }
    }
}

TEST(ClipboardCapture, DecidesKindAndText)
{
    const struct
    {
        const char* name;
        ClipboardPayload items;
        std::optional<ClipboardItem::Kind> kind;
        QString text;
    } cases[] = {
        {"plain text", {{{PlainText, "hello"}}}, ClipboardItem::Kind::Text, "hello"},
        {"two items' texts joined", {{{PlainText, "a"}}, {{PlainText, "b"}}}, ClipboardItem::Kind::Text, "a\nb"},
        {"blank text", {{{PlainText, "  \n\t"}}}, std::nullopt, {}},
        {"blank text beside visible RTF", {{{PlainText, " \n"}, {Rtf, rtf("visible")}}}, std::nullopt, {}},
        {"RTF without plain text", {{{Rtf, rtf("\\b bold\\b0  text")}}}, ClipboardItem::Kind::RichText, "bold text"},
        {"blank RTF alone", {{{Rtf, rtf("   ")}}}, std::nullopt, {}},
        {"HTML alone", {{{Html, "<b>hi</b>"}}}, std::nullopt, {}},
        {"HTML and text", {{{Html, "<b>hi</b>"}, {PlainText, "hi"}}}, ClipboardItem::Kind::RichText, "hi"},
        {"picture with text is text",
         {{{Png, "\x89PNG"}, {PlainText, "caption"}}},
         ClipboardItem::Kind::Text,
         "caption"},
        {"invalid UTF-8 gives no text", {{{PlainText, "\xff\xfe"}}}, std::nullopt, {}},
        {"no captured type", {}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto capture = ClipboardCapture::make(c.items);
        ASSERT_EQ(capture.has_value(), c.kind.has_value());
        if (capture) {
            EXPECT_EQ(capture->kind, *c.kind);
            EXPECT_EQ(capture->text, c.text);
            EXPECT_EQ(capture->fileCount, 0);
            EXPECT_FALSE(capture->paths);
        }
    }
}

TEST(ClipboardCapture, FilesShowTheirNamesAndKeepTheirPaths)
{
    const auto capture = ClipboardCapture::make(
        {{{FileUrl, "file:///x/a.txt"}, {PlainText, "ignored"}}, {{FileUrl, "file:///x/b%20c.txt"}}});
    ASSERT_TRUE(capture);
    EXPECT_EQ(capture->kind, ClipboardItem::Kind::Files);
    EXPECT_EQ(capture->text, QStringLiteral("a.txt, b c.txt"));
    EXPECT_EQ(capture->fileCount, 2);
    EXPECT_EQ(capture->paths, QStringLiteral("/x/a.txt\n/x/b c.txt"));
}

TEST(ClipboardCapture, HashesTypesInOrderWithinAnItemAndItemsInTheirOrder)
{
    // public.utf8-plain-text, "hi" and one zero byte: 25 bytes.
    const QByteArray expected =
        QCryptographicHash::hash(QByteArray("public.utf8-plain-texthi") + '\0', QCryptographicHash::Sha256).toHex();
    EXPECT_EQ(ClipboardCapture::contentHash({{{PlainText, "hi"}}}), QString::fromLatin1(expected));

    PasteboardItem one;
    one.insert(Rtf, "r");
    one.insert(PlainText, "p");
    PasteboardItem same;
    same.insert(PlainText, "p");
    same.insert(Rtf, "r");
    const PasteboardItem other {{PlainText, "q"}};
    EXPECT_EQ(ClipboardCapture::contentHash({one, other}), ClipboardCapture::contentHash({same, other}));
    EXPECT_NE(ClipboardCapture::contentHash({one, other}), ClipboardCapture::contentHash({other, one}));
    EXPECT_EQ(ClipboardCapture::contentHash({one}).size(), 64);
}

TEST(ClipboardCapture, HexByteStringsArePaddedLowercase)
{
    const QStringList hex = hexByteStrings(QByteArray::fromHex("00ff0a"));
    EXPECT_EQ(hex, (QStringList {"00", "ff", "0a"}));
}
