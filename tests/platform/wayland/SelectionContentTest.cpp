#include "platform/wayland/SelectionContent.h"

#include "platform/mime/PasteboardMime.h"

#include <gtest/gtest.h>

using namespace zv;
namespace type = zv::pasteboard_type;
namespace content = zv::selection_content;

TEST(SelectionContent, ReadsTheTypesThePasteboardKnowsAndOnePlainText)
{
    const struct
    {
        const char* name;
        QStringList offered;
        QStringList read;
    } cases[] = {
        {"a GTK text copy",
         {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT", "STRING", "text/plain", "COMPOUND_TEXT"},
         {"text/plain;charset=utf-8"}},
        {"plain text without a charset", {"TEXT", "text/plain"}, {"text/plain"}},
        {"an X11 client's text through XWayland", {"TARGETS", "UTF8_STRING"}, {"UTF8_STRING"}},
        {"formatted text",
         {"text/html", "text/plain", "application/x-qt-richtext", "text/rtf"},
         {"text/plain", "text/html", "text/rtf"}},
        {"a picture",
         {"image/png", "image/bmp", "image/tiff", "image/jpeg"},
         {"image/png", "image/tiff", "image/jpeg"}},
        {"files", {"text/uri-list", "x-special/gnome-copied-files"}, {"text/uri-list"}},
        {"a password manager's secret",
         {"text/plain", "x-kde-passwordManagerHint"},
         {"text/plain", "x-kde-passwordManagerHint"}},
        {"markers by their own names",
         {"text/plain", "org.nspasteboard.TransientType", "org.nspasteboard.ConcealedType"},
         {"text/plain", "org.nspasteboard.TransientType", "org.nspasteboard.ConcealedType"}},
        {"nothing known", {"application/x-other", "SAVE_TARGETS"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content::typesToRead(c.offered), c.read);
    }
}

TEST(SelectionContent, ItemsFromWhatWasRead)
{
    const QByteArray png = "\x89PNG...";
    const struct
    {
        const char* name;
        content::TypedBytes read;
        QStringList oversized;
        QList<PasteboardItem> items;
    } cases[] = {
        {"UTF-8 text under any of its names",
         {{"UTF8_STRING", QString::fromUtf8("Grüße").toUtf8()}},
         {},
         {{{type::PlainText, QString::fromUtf8("Grüße").toUtf8()}}}},
        {"formatted text",
         {{"text/plain;charset=utf-8", "hi"}, {"text/html", "<b>hi</b>"}},
         {},
         {{{type::PlainText, "hi"}, {type::Html, "<b>hi</b>"}}}},
        {"a secret is concealed",
         {{"text/plain", "pw"}, {"x-kde-passwordManagerHint", "secret"}},
         {},
         {{{type::PlainText, "pw"}, {"x-kde-passwordManagerHint", "secret"}, {type::Concealed, {}}}}},
        {"a marker stays",
         {{"text/plain", "x"}, {type::Transient, {}}},
         {},
         {{{type::PlainText, "x"}, {type::Transient, {}}}}},
        {"two files are two items",
         {{"text/uri-list", "file:///x/a.txt\r\nfile:///x/b.txt\r\n"}},
         {},
         {{{type::FileUrl, "file:///x/a.txt"}}, {{type::FileUrl, "file:///x/b.txt"}}}},
        {"an oversized picture beside text is left out",
         {{"text/plain", "caption"}},
         {"image/png"},
         {{{type::PlainText, "caption"}}}},
        {"an oversized text makes the copy unreadable", {{"image/png", png}}, {"text/plain;charset=utf-8"}, {}},
        {"nothing read", {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content::itemsFromRead(c.read, c.oversized), c.items);
    }
}

// Our own content offered as the X11 clipboard offers it, read back as the same items.
TEST(SelectionContent, OwnContentReadsBackAsWritten)
{
    const QList<PasteboardItem> items {
        {{type::PlainText, "one"}, {type::Html, "<i>one</i>"}, {type::Transient, {}}},
    };
    const content::TypedBytes offers = content::offersForItems(items);
    QStringList names;
    for (const auto& offer : offers)
        names.append(offer.first);
    for (const char* expected : {"text/plain;charset=utf-8", "text/plain", "UTF8_STRING", "text/html",
                                 "org.nspasteboard.TransientType", "x-kde-passwordManagerHint"})
        EXPECT_TRUE(names.contains(expected)) << expected;

    content::TypedBytes read;
    for (const QString& wanted : content::typesToRead(names)) {
        for (const auto& offer : offers)
            if (offer.first == wanted)
                read.append(offer);
    }
    PasteboardItem expected = items[0];
    expected.insert(pasteboard_mime::PasswordHintType, "secret");
    expected.insert(type::Concealed, {});
    EXPECT_EQ(content::itemsFromRead(read), QList<PasteboardItem> {expected});
    EXPECT_TRUE(content::offersForItems({}).isEmpty());
}
