#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"
#include "support/Fixture.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// The library read both ways: equal as libraries (dates to the bit) and written to the same bytes (texts to the
// unit, unknown members and unreadable elements included).
void expectSameAsTree(const QByteArray& bytes)
{
    const LibraryDecoding decoded = SnippetFileReader::decode(bytes);
    const LibraryDecoding tree = SnippetFileReader::decodeThroughTree(bytes);
    ASSERT_EQ(decoded.error, tree.error);
    EXPECT_EQ(decoded.errorText, tree.errorText);
    if (!tree.ok())
        return;
    EXPECT_EQ(decoded.library, tree.library);
    EXPECT_EQ(SnippetFileWriter::jsonData(decoded.library, true), SnippetFileWriter::jsonData(tree.library, true));
    ASSERT_EQ(decoded.library.snippets.size(), tree.library.snippets.size());
    for (size_t i = 0; i < tree.library.snippets.size(); ++i) {
        const Snippet& a = decoded.library.snippets[i];
        const Snippet& b = tree.library.snippets[i];
        EXPECT_TRUE(a.id == b.id && a.name == b.name && a.abbreviation == b.abbreviation && a.text == b.text &&
                    a.group == b.group)
            << i;
    }
}

} // namespace

TEST(SnippetFileReader, ReadsWhatTheTreeReads)
{
    struct Case
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"the store's own file", test::fixture("library/data/full-library.json")},
        {"python's layout, keys unsorted", R"({"version": 1, "groups": [], "zivadari": [{"id": "a1", "name": "N",
            "abbreviation": ";n", "text": "T", "created": "2026-01-01T00:00:00Z", "modified": "2026-01-02T00:00:00Z"}]})"},
        {"unusable members take defaults", R"({"zivadari": [
            {"id": "a", "text": "a\r\nb\rc", "group": 7, "created": "2024-03-05T14:07:09.75Z", "name": null},
            {"id": "b", "group": "abc", "created": "2024-03-05T14:07:09Z", "modified": "bad", "abbreviation": 5},
            {"id": "c", "group": null, "created": 12, "modified": ["2024-03-05T14:07:09Z"], "text": {"t": 1}},
            {"id": "d", "created": "2024-03-05T14:07:09+02:00", "modified": "2024-03-05T14:07:09.5-0130"},
            {"id": "e", "created": "2024-03-05T14:07:09.1234567890123456789012345678901234567890Z"}]})"},
        {"unreadable elements kept in place", R"({"zivadari": [{"id": 12, "text": "numeric id"}, {"id": "a"},
            {"text": "no id", "x": {"y": [1, 2.5, -0.0, true]}}, "text", null, 3, [{"id": "in an array"}], {}]})"},
        {"unknown members of snippets and file", R"({"version": 7, "color": "red", "zivadari": [{"id": "a",
            "usage": {"count": 3, "ratio": 0.25}, "": "empty key", "k\u00e9": 1, "tags": ["x", "y"]}],
            "groups": [{"id": "g", "name": "G", "extra": 1}, 7], "deleted": [{"id": "x", "modified":
            "2024-01-01T00:00:00Z"}, {"id": "y"}, "w"]})"},
        {"escaped keys and texts",
         "\xEF\xBB\xBF{\"\\u007aivadari\": [{\"\\u0069d\": \"\xC3\xA9t\xC3\xA9\", "
         "\"name\": \"caf\\u00e9\", \"modified\": \"2024\\u002d03-05T14:07:09Z\", "
         "\"text\": \"\\ud83d\\ude00 \xE2\x82\xAC \\r\\n\", \"abbreviation\": \";\\t\"}]}"},
        {"rich forms: stale and unrecognised", R"({"zivadari": [
            {"id": "s", "text": "new text", "rich": {"version": 1, "text_sha256": "00", "paragraphs": []}},
            {"id": "u", "text": "x", "rich": []}]})"},
        {"snippets that are no array", R"({"zivadari": {"id": "a"}, "groups": "abc"})"},
        {"only a version", R"({"version": "x"})"},
        {"empty array, spaces everywhere", " \n{ \"zivadari\" : [ ] , \"groups\" : [ ] } \t\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SnippetFileReader::read(c.text).has_value());
        expectSameAsTree(c.text);
    }
}

TEST(SnippetFileReader, LeavesToTheTreeWhatItCannotRead)
{
    const QByteArray deep =
        "{\"zivadari\": [{\"id\": \"a\", \"x\": " + QByteArray(300, '[') + QByteArray(300, ']') + "}]}";
    struct Case
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"invalid JSON", R"({"zivadari": [{"id": "a",}]})"},
        {"cut short", R"({"zivadari": [{"id": "a")"},
        {"empty", ""},
        {"no object", "[1, 2]"},
        {"no library", R"({"deleted": []})"},
        {"a snippet member twice", R"({"zivadari": [{"id": "a", "text": "1", "text": "2"}]})"},
        {"a member twice, once escaped", R"({"zivadari": [{"id": "a", "\u0069d": "b"}]})"},
        {"an unknown member twice", R"({"zivadari": [{"id": "a", "x": 1, "x": 2}]})"},
        {"the snippets twice", R"({"zivadari": [{"id": "a"}], "zivadari": [{"id": "b"}]})"},
        {"a file member twice", R"({"zivadari": [], "color": 1, "color": 2})"},
        {"a raw control character", "{\"zivadari\": [{\"id\": \"a\", \"text\": \"a\tb\"}]}"},
        {"a noncharacter", "{\"zivadari\": [{\"id\": \"a\", \"text\": \"\xEF\xB7\x90\"}]}"},
        {"nesting deeper than the reader goes", deep},
        {"text after the object", R"({"zivadari": []} x)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SnippetFileReader::read(c.text).has_value());
        expectSameAsTree(c.text);
    }
}

// A text is held in the room it needs, whatever its encoding in the file took (three bytes for one unit of most
// scripts outside Latin, six for an escape), and read to the unit: a million snippets hold their texts this way.
TEST(SnippetFileReader, HoldsEachTextInTheRoomItNeeds)
{
    const struct Case
    {
        const char* name;
        QString text;
    } cases[] = {
        {"ASCII", QStringLiteral("Dear customer, thank you for your order.")},
        {"ASCII with escapes", QStringLiteral("line one\nline \"two\"\t\\ end\n\n\n\n\n\n\n\n")},
        {"Cyrillic", QStringLiteral("Уважаемый клиент, спасибо за ваш заказ номер сорок два.")},
        {"Chinese", QStringLiteral("尊敬的客户，感谢您的订单，我们会尽快发货。")},
        {"emoji", QStringLiteral("👋🏽 family 👨‍👩‍👧 end")},
        {"escaped code points", QStringLiteral("\u00e9\u4e2d\u0001\u001f")},
        {"empty", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetLibrary library;
        Snippet s;
        s.id = QStringLiteral("A");
        s.name = c.text;
        s.text = c.text;
        library.snippets.push_back(s);
        const LibraryDecoding decoded = SnippetFileReader::decode(SnippetFileWriter::jsonData(library, true));
        ASSERT_TRUE(decoded.ok());
        const Snippet& read = decoded.library.snippets.at(0);
        for (const QString& held : {read.text, read.name}) {
            EXPECT_EQ(held.size(), c.text.size());
            EXPECT_TRUE(std::equal(held.begin(), held.end(), c.text.begin(), c.text.end())); // unit by unit
            EXPECT_LT(held.capacity() - held.size(), 8);
        }
    }
}
