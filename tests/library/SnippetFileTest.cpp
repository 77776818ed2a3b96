#include "library/SnippetLibrary.h"
#include "library/format/SnippetFileReader.h"
#include "library/format/SnippetFileWriter.h"
#include "support/Fixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zv;

namespace {

SnippetLibrary decoded(const QByteArray& bytes)
{
    const LibraryDecoding d = SnippetFileReader::decode(bytes);
    EXPECT_TRUE(d.ok()) << bytes.constData() << " " << d.errorText.toStdString();
    return d.library;
}

JsonValue writtenJson(const SnippetLibrary& library, bool includeDeleted = true)
{
    return *JsonValue::parse(SnippetFileWriter::jsonData(library, includeDeleted));
}

// The file's text as the tree of its items' jsonObject() gives it: what the direct writer must match.
QByteArray treeText(const SnippetLibrary& library, bool includeDeleted)
{
    JsonObject root = library.extra;
    root.emplace(QStringLiteral("version"), 1); // a version read from the file stays
    JsonArray groups, snippets, tombstones;
    for (const SnippetGroup& g : library.groups)
        groups.push_back(SnippetFileWriter::jsonObject(g));
    groups.insert(groups.end(), library.unreadGroups.begin(), library.unreadGroups.end());
    for (const Snippet& s : library.snippets)
        snippets.push_back(SnippetFileWriter::jsonObject(s));
    snippets.insert(snippets.end(), library.unreadSnippets.begin(), library.unreadSnippets.end());
    for (const Tombstone& t : library.deleted)
        tombstones.push_back(
            JsonObject {{QStringLiteral("id"), t.id}, {QStringLiteral("modified"), t.modified.toIso()}});
    root[QStringLiteral("groups")] = groups;
    root[QStringLiteral("zivadari")] = snippets;
    if (includeDeleted)
        root[QStringLiteral("deleted")] = tombstones;
    else
        root.erase(QStringLiteral("deleted"));
    return JsonValue(root).toJson(JsonLayout::Pretty);
}

} // namespace

TEST(SnippetFile, RewritesItsOwnFileByteForByte)
{
    const QByteArray original = test::fixture("library/data/full-library.json");
    const SnippetLibrary library = decoded(original);
    ASSERT_EQ(library.snippets.size(), 3u);
    EXPECT_TRUE(library.snippets[1].rich.has_value());
    EXPECT_FALSE(library.snippets[2].rich.has_value()); // a newer rich format stays an unknown member
    EXPECT_TRUE(library.snippets[2].extra.count(QStringLiteral("rich")));
    EXPECT_EQ(SnippetFileWriter::jsonData(library, true), original);
}

TEST(SnippetFile, WhatIsNoLibrary)
{
    struct Case
    {
        const char* text;
        LibraryDecodeError error;
    } cases[] = {
        {"{}", LibraryDecodeError::NotALibrary},
        {R"({"deleted": []})", LibraryDecodeError::NotALibrary},
        {"[1, 2]", LibraryDecodeError::NotALibrary},
        {"\"zivadari\"", LibraryDecodeError::NotALibrary},
        {"{\"zivadari\": [", LibraryDecodeError::InvalidJson},
        {"", LibraryDecodeError::InvalidJson},
        {R"({"version": "x"})", LibraryDecodeError::None},
        {R"({"groups": 5})", LibraryDecodeError::None},
        {R"({"zivadari": null})", LibraryDecodeError::None},
    };
    for (const Case& c : cases) {
        const LibraryDecoding d = SnippetFileReader::decode(QByteArray(c.text));
        EXPECT_EQ(d.error, c.error) << c.text;
        if (c.error != LibraryDecodeError::None) {
            EXPECT_FALSE(d.errorText.isEmpty()) << c.text;
        }
    }
}

TEST(SnippetFile, EmptyLibraryIsWrittenWithEveryMemberInSortedOrder)
{
    const SnippetLibrary library = decoded(R"({"groups": "abc"})");
    EXPECT_EQ(SnippetFileWriter::jsonData(library, true),
              QByteArray("{\n  \"deleted\" : [],\n  \"groups\" : [],\n  \"version\" : 1,\n  \"zivadari\" : []\n}"));
    EXPECT_EQ(SnippetFileWriter::jsonData(library, false),
              QByteArray("{\n  \"groups\" : [],\n  \"version\" : 1,\n  \"zivadari\" : []\n}"));
}

TEST(SnippetFile, ReadsTolerantly)
{
    const SnippetLibrary library = decoded(R"({
        "version": 2, "color": "red",
        "groups": [{"id": "g1", "name": 5, "modified": "yesterday"}, {"name": "no id"}, 7],
        "zivadari": [
            {"id": "a", "text": "a\r\nb\rc", "group": 7, "created": "2024-03-05T14:07:09.75Z"},
            {"id": 12, "text": "numeric id"},
            {"text": "no id"},
            {"id": "b", "group": "abc", "created": "2024-03-05T14:07:09Z", "modified": "bad"},
            {"id": "c", "group": null, "color": {"r": 1}}
        ],
        "deleted": [{"id": "x", "modified": "2024-01-01T00:00:00Z", "why": "gone"}, {"id": "y"},
                    {"id": "z", "modified": "never"}, "w"]
    })");
    ASSERT_EQ(library.groups.size(), 1u);
    EXPECT_EQ(library.groups[0].id, QStringLiteral("G1"));
    EXPECT_EQ(library.groups[0].name, QString());
    EXPECT_EQ(library.groups[0].modified, Date::distantPast());

    ASSERT_EQ(library.snippets.size(), 3u);
    const Snippet& a = library.snippets[0];
    EXPECT_EQ(a.id, QStringLiteral("A"));
    EXPECT_EQ(a.text, QStringLiteral("a\nb\rc"));
    EXPECT_FALSE(a.group.has_value());
    EXPECT_DOUBLE_EQ(a.created.seconds, 1709647629.75);
    EXPECT_EQ(a.modified, a.created);
    const Snippet& b = library.snippets[1];
    EXPECT_EQ(b.group, QStringLiteral("ABC"));
    EXPECT_EQ(b.modified, b.created);
    const Snippet& c = library.snippets[2];
    EXPECT_EQ(c.created, Date::distantPast());
    EXPECT_EQ(c.modified, Date::distantPast());

    ASSERT_EQ(library.deleted.size(), 1u);
    EXPECT_EQ(library.deleted[0].id, QStringLiteral("X"));
    EXPECT_EQ(library.extra, (JsonObject {{QStringLiteral("color"), "red"}, {QStringLiteral("version"), 2}}));

    // Unknown members are kept, and so are known ones whose values this edition cannot read.
    const JsonValue written = writtenJson(library);
    const JsonArray& snippets = *written.member(QStringLiteral("zivadari"))->array();
    EXPECT_EQ(*snippets[0].member(QStringLiteral("group")), JsonValue(7));
    EXPECT_EQ(*snippets[0].member(QStringLiteral("created")), JsonValue("2024-03-05T14:07:09Z"));
    EXPECT_EQ(*snippets[1].member(QStringLiteral("modified")), JsonValue("bad"));
    EXPECT_EQ(*snippets[2].member(QStringLiteral("color")), *JsonValue::parse(R"({"r": 1})"));
    EXPECT_EQ(*written.member(QStringLiteral("version")), JsonValue(2));
    EXPECT_EQ(*written.member(QStringLiteral("color")), JsonValue("red"));
    const JsonValue& group = written.member(QStringLiteral("groups"))->array()->at(0);
    EXPECT_EQ(*group.member(QStringLiteral("name")), JsonValue(5));
    EXPECT_EQ(*group.member(QStringLiteral("modified")), JsonValue("yesterday"));
    const JsonValue& tombstone = written.member(QStringLiteral("deleted"))->array()->at(0);
    EXPECT_EQ(tombstone.object()->size(), 2u);
}

// A file of a newer edition may hold members of known names with values of another type; they come back as they
// were read until the snippet gets a value of its own there, and its version is never lowered.
TEST(SnippetFile, KeepsWhatANewerEditionWroteThatThisOneCannotRead)
{
    const QByteArray newer = R"({"version": 2, "groups": [{"id": "G", "name": {"en": "Work"}, "modified": 3}],
        "zivadari": [{"id": "A", "name": ["Sig", "Signature"], "abbreviation": 5, "text": {"plain": "x"},
        "group": {"id": "G"}, "created": 1700000000, "modified": "last week"}]})";
    const JsonValue original = *JsonValue::parse(newer);
    SnippetLibrary library = decoded(newer);
    EXPECT_EQ(writtenJson(library, false), original);

    library.snippets[0].name = QStringLiteral("Signature");
    library.snippets[0].modified = Date::fromSeconds(1'800'000'000);
    const JsonValue edited = writtenJson(library, false);
    const JsonValue& snippet = edited.member(QStringLiteral("zivadari"))->array()->at(0);
    EXPECT_EQ(*snippet.member(QStringLiteral("name")), JsonValue("Signature"));
    EXPECT_EQ(*snippet.member(QStringLiteral("modified")), JsonValue(Date::fromSeconds(1'800'000'000).toIso()));
    EXPECT_EQ(*snippet.member(QStringLiteral("abbreviation")), JsonValue(5));

    struct Case
    {
        const char* file;
        JsonValue written;
    } versions[] = {
        {R"({"version": 1, "zivadari": []})", JsonValue(1)},
        {R"({"zivadari": []})", JsonValue(1)},
        {R"({"version": 3, "zivadari": []})", JsonValue(3)},
        {R"({"version": "2.1", "zivadari": []})", JsonValue("2.1")},
    };
    for (const Case& c : versions)
        EXPECT_EQ(*writtenJson(decoded(c.file)).member(QStringLiteral("version")), c.written) << c.file;
}

TEST(SnippetFile, NumbersInUnknownMembersFollowTheNumberRule)
{
    const SnippetLibrary library =
        decoded(R"({"version": 1, "a": 3.0, "b": 1e15, "c": 2.5, "d": 12345678901234567890, "e": -0.0})");
    const QByteArray text = SnippetFileWriter::jsonData(library, false);
    EXPECT_TRUE(text.contains("\"a\" : 3,")) << text.constData();
    EXPECT_TRUE(text.contains("\"b\" : 1e+15,")) << text.constData();
    EXPECT_TRUE(text.contains("\"c\" : 2.5,")) << text.constData();
    EXPECT_TRUE(text.contains("\"d\" : 1.2345678901234567e+19,")) << text.constData();
    EXPECT_TRUE(text.contains("\"e\" : 0,")) << text.constData();
}

TEST(SnippetFile, StaleRichFormIsDroppedAndBrokenOneKept)
{
    const SnippetLibrary library = decoded(R"({"zivadari": [
        {"id": "s", "text": "new text", "rich": {"version": 1, "text_sha256": "00", "paragraphs": []}},
        {"id": "u", "text": "x", "rich": []}
    ]})");
    EXPECT_FALSE(library.snippets[0].rich.has_value());
    EXPECT_FALSE(library.snippets[0].extra.count(QStringLiteral("rich")));
    EXPECT_EQ(library.snippets[1].extra.at(QStringLiteral("rich")), JsonValue(JsonArray {}));
    const JsonValue written = writtenJson(library);
    EXPECT_EQ(written.member(QStringLiteral("zivadari"))->array()->at(0).member(QStringLiteral("rich")), nullptr);
    EXPECT_EQ(*written.member(QStringLiteral("zivadari"))->array()->at(1).member(QStringLiteral("rich")),
              JsonValue(JsonArray {}));
}

TEST(SnippetFile, ExportLeavesOutTombstones)
{
    SnippetLibrary library = decoded(R"({"version": 1, "deleted": [{"id": "x", "modified": "2024-01-01T00:00:00Z"}]})");
    ASSERT_EQ(library.deleted.size(), 1u);
    EXPECT_EQ(writtenJson(library, false).member(QStringLiteral("deleted")), nullptr);
    library.extra[QStringLiteral("deleted")] = "stray"; // even a stray unknown copy is not exported
    EXPECT_EQ(writtenJson(library, false).member(QStringLiteral("deleted")), nullptr);
}

TEST(SnippetFile, WritesWhatTheJsonTreeOfEachItemWouldGive)
{
    // The file is written straight from the items; it must match writing the tree their jsonObject() gives, also
    // when unknown members carry the names of known ones.
    SnippetLibrary library = decoded(test::fixture("library/data/full-library.json"));
    library.extra[QStringLiteral("deleted")] = "old";
    library.extra[QStringLiteral("version")] = 7;
    library.extra[QStringLiteral("aaa")] = JsonArray {1, "x"};
    library.extra[QStringLiteral("\u00e9t\u00e9")] = JsonObject {};
    for (Snippet& s : library.snippets) {
        s.extra[QStringLiteral("group")] = "stale";
        s.extra[QStringLiteral("id")] = "stale";
        s.extra[QStringLiteral("a")] = true;
        s.extra[QStringLiteral("zz")] = nullptr;
        if (!s.rich)
            s.extra[QStringLiteral("rich")] = JsonObject {{QStringLiteral("future"), 2}};
    }
    library.groups.front().extra[QStringLiteral("name")] = "stale";
    library.groups.front().extra[QStringLiteral("b")] = 1.5;
    library.deleted.push_back({QStringLiteral("DEAD"), Date::fromSeconds(1'700'000'000)});

    for (const bool includeDeleted : {true, false})
        EXPECT_EQ(SnippetFileWriter::jsonData(library, includeDeleted), treeText(library, includeDeleted))
            << includeDeleted;
}

// A large library is encoded in pieces on several threads and its text handed on in stretches as it is put
// together: the text must be the one of the tree, the stretches must make it up, and each snippet's span must be
// where its object is (a save after an edit copies the others by their spans).
TEST(SnippetFile, LargeLibraryEncodedInPiecesGivesTheWholeText)
{
    const SnippetLibrary sample = decoded(test::fixture("library/data/full-library.json"));
    SnippetLibrary library = sample;
    library.snippets.clear();
    const size_t count = 20000;
    for (size_t i = 0; i < count; ++i) {
        // Mostly plain snippets with unknown members, now and then a rich one.
        Snippet s = sample.snippets[i % 1000 == 1 ? 1 + i / 1000 % 2 : 0];
        s.id = QStringLiteral("ID-%1").arg(i);
        s.text += QString(int(i % 7), QChar(0xE9));
        library.snippets.push_back(std::move(s));
    }
    library.unreadSnippets.push_back(JsonValue(QStringLiteral("an element no snippet is made of")));

    SnippetEncoding encoding;
    QByteArray stretches;
    const QByteArray bytes = SnippetFileWriter::jsonData(library, true, &encoding,
                                                         [&](QByteArrayView stretch) { stretches.append(stretch); });
    EXPECT_EQ(bytes, treeText(library, true));
    EXPECT_EQ(stretches, bytes);
    ASSERT_EQ(encoding.spans.size(), qsizetype(count));
    for (size_t i : {size_t(0), size_t(1), size_t(2047), size_t(2048), size_t(10001), count - 1}) {
        SCOPED_TRACE(i);
        SnippetEncoding copy = encoding;
        EXPECT_EQ(copy.replacing(i, library.snippets[i]), bytes);
    }
    for (size_t i = 1; i < count; ++i) {
        const auto [offset, length] = encoding.spans[i];
        ASSERT_EQ(offset, encoding.spans[i - 1].first + encoding.spans[i - 1].second + 6) << i; // ",\n    "
        ASSERT_EQ(bytes.at(offset), '{') << i;
        ASSERT_EQ(bytes.at(offset + length - 1), '}') << i;
    }
}

// A typed write starts on the main thread from a copy of the last write's encoding and changes it on another thread:
// the copy shares the places (16 MB at a million snippets) until it changes, and then leaves the original alone.
TEST(SnippetFile, ACopyOfAnEncodingSharesItsPlacesUntilItChanges)
{
    const SnippetLibrary library = decoded(test::fixture("library/data/full-library.json"));
    SnippetEncoding encoding;
    SnippetFileWriter::jsonData(library, true, &encoding);
    SnippetEncoding copy = encoding;
    EXPECT_EQ(std::as_const(copy.spans).data(), std::as_const(encoding.spans).data());

    Snippet longer = library.snippets[0];
    longer.text += QStringLiteral(" and more");
    copy.replacing(0, longer);
    EXPECT_NE(copy.spans[1], encoding.spans[1]);
    SnippetEncoding again;
    EXPECT_EQ(SnippetFileWriter::jsonData(library, true, &again), encoding.bytes);
    EXPECT_EQ(encoding.spans, again.spans);
}

// A save after an edit of one snippet writes that snippet alone and copies the rest from the last write: the
// bytes must be those of a full encoding, whichever snippet changed and whether its text grew or shrank.
TEST(SnippetFile, ReplacingOneSnippetWritesWhatAFullEncodingGives)
{
    SnippetLibrary library = decoded(test::fixture("library/data/full-library.json"));
    library.unreadSnippets.push_back(JsonValue(QStringLiteral("an element no snippet is made of")));
    ASSERT_EQ(library.snippets.size(), 3u);
    SnippetEncoding encoding;
    SnippetFileWriter::jsonData(library, true, &encoding);

    RichText bold = RichText::initPlainText(QStringLiteral("caf\u00e9"));
    bold.paragraphs[0].runs[0].bold = true;
    struct Case
    {
        const char* name;
        size_t index;
        std::function<void(Snippet&)> change;
    };
    const std::vector<Case> cases {
        {"text beyond ASCII, with escapes", 0,
         [](Snippet& s) { s.text = QStringLiteral("caf\u00e9 \"q\"\n\t\U0001F600 \\ </ \u2028"); }},
        {"text emptied", 0, [](Snippet& s) { s.text.clear(); }},
        {"rich form edited", 1, [](Snippet& s) { s.rich->paragraphs[0].runs[0].italic = true; }},
        {"rich form dropped", 1, [](Snippet& s) { s.rich.reset(); }},
        {"made rich", 0,
         [&](Snippet& s) {
             s.text = QStringLiteral("caf\u00e9");
             s.rich = bold;
         }},
        {"unknown member changed", 2, [](Snippet& s) { s.extra[QStringLiteral("usage")] = JsonValue(2.5); }},
        {"group set and name grown", 2,
         [](Snippet& s) {
             s.group = QStringLiteral("6F0E4B1A-1111-4000-8000-00000000000A");
             s.name = QString(300, QLatin1Char('n'));
         }},
        {"first again, after the others moved", 0, [](Snippet& s) { s.abbreviation = QStringLiteral(";x"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(library.snippets[c.index]);
        EXPECT_EQ(encoding.replacing(c.index, library.snippets[c.index]), SnippetFileWriter::jsonData(library, true));
        EXPECT_EQ(encoding.bytes, SnippetFileWriter::jsonData(library, true));
    }
}

TEST(SnippetFile, LineBreaksSettleOnTheFirstRead)
{
    // CR CR LF (a text converted twice) used to lose one CR per save and load, so the file never settled.
    const SnippetLibrary library = decoded("{\"zivadari\": [{\"id\": \"a\", \"text\": \"a\\r\\r\\nb\\r\\n\\rc\\r\"}]}");
    ASSERT_EQ(library.snippets.size(), 1u);
    EXPECT_EQ(library.snippets[0].text, QStringLiteral("a\nb\n\rc\r"));
    EXPECT_EQ(decoded(SnippetFileWriter::jsonData(library, true)), library);
}

// An element this version cannot read may be one a newer version or another program wrote: it stays in the file,
// text and all, after the readable elements.
TEST(SnippetFile, UnreadableElementsAreWrittenBackAsTheyAre)
{
    const SnippetLibrary library = decoded(R"({
        "groups": [{"name": "no id"}, {"id": "g1", "name": "G"}, 7],
        "zivadari": [{"id": 12, "text": "numeric id"}, {"id": "a", "text": "A"}, {"text": "no id"}, "text", null]
    })");
    EXPECT_EQ(library.groups.size(), 1u);
    EXPECT_EQ(library.snippets.size(), 1u);

    const JsonValue written = writtenJson(library);
    const JsonArray& groups = *written.member(QStringLiteral("groups"))->array();
    const JsonArray& snippets = *written.member(QStringLiteral("zivadari"))->array();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[1], *JsonValue::parse(R"({"name": "no id"})"));
    EXPECT_EQ(groups[2], JsonValue(7));
    ASSERT_EQ(snippets.size(), 5u);
    EXPECT_EQ(snippets[1], *JsonValue::parse(R"({"id": 12, "text": "numeric id"})"));
    EXPECT_EQ(snippets[2], *JsonValue::parse(R"({"text": "no id"})"));
    EXPECT_EQ(snippets[3], JsonValue("text"));
    EXPECT_EQ(snippets[4], JsonValue(nullptr));

    // Reading the written file again gives the same library: nothing grows or moves on further saves.
    EXPECT_EQ(decoded(SnippetFileWriter::jsonData(library, true)), library);
    EXPECT_EQ(SnippetFileWriter::jsonData(decoded(SnippetFileWriter::jsonData(library, true)), true),
              SnippetFileWriter::jsonData(library, true));
}
