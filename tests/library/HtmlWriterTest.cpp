#include "library/format/HtmlWriter.h"
#include "RichTextPrinters.h"
#include "library/RichText.h"
#include "support/RichTextBuilders.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

const QString head = QStringLiteral("<meta charset=\"utf-8\">");

struct HtmlCase
{
    const char* name;
    std::vector<Paragraph> paragraphs;
    QString body;
};

TEST(HtmlWriter, WritesParagraphsListsAndRuns)
{
    const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + "rest";
    const PictureBytes pictures {{"png", png}, {"bmp", "BM not sniffed"}};
    const HtmlCase cases[] = {
        {"styles nest inside the link",
         {{{}, 0, {text("t", true, true, true, "https://x.org/?a=1&b")}}},
         "<a href=\"https://x.org/?a=1&amp;b\"><b><i><u>t</u></i></b></a>"},
        {"escapes and soft breaks", {{{}, 0, {text("a&b<c>\"d\"\ne")}}}, "a&amp;b&lt;c&gt;&quot;d&quot;<br>e"},
        {"two ordinary paragraphs", {{{}, 0, {text("a")}}, {{}, 0, {text("b")}}}, "a<br>b"},
        {"an ordinary paragraph and a list item",
         {{{}, 0, {text("a")}}, {Bullet, 0, {text("b")}}},
         "a<ul><li>b</li></ul>"},
        {"nested bullets then a number",
         {{Bullet, 0, {text("a")}}, {Bullet, 1, {text("b")}}, {Number, 0, {text("c")}}},
         "<ul><li>a</li><ul><li>b</li></ul></ul><ol><li>c</li></ol>"},
        {"a deep numbered item opens bulleted parents",
         {{Number, 2, {text("x")}}},
         "<ul><ul><ol><li>x</li></ol></ul></ul>"},
        {"a list item then an ordinary paragraph",
         {{Number, 0, {text("a")}}, {{}, 0, {text("b")}}},
         "<ol><li>a</li></ol>b"},
        {"pictures: sized, unsized, missing and unknown bytes",
         {{{},
           0,
           {picture("png", 10, std::nullopt), picture("png", std::nullopt, 5), picture("gone", 1, 1),
            picture("bmp", 1, 1)}}},
         "<img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\" width=\"10\" alt=\"\">" +
             "<img src=\"data:image/png;base64," + QString::fromLatin1(png.toBase64()) + "\" height=\"5\" alt=\"\">"},
    };
    for (const HtmlCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HtmlWriter::html(c.paragraphs, pictures), head + c.body);
    }
}

} // namespace
