#include "library/RichText.h"
#include "library/format/RichTextJsonReader.h"
#include "library/format/RichTextJsonWriter.h"
#include "support/RichTextBuilders.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

JsonValue json(const char* text)
{
    return *JsonValue::parse(QByteArray(text));
}

// A "rich" object for the plain text "t" with the given extra members spliced in.
JsonValue richFor(const QString& plain, const char* members)
{
    const QByteArray head = "{\"version\": 1, \"text_sha256\": \"" + RichText::sha256Hex(plain).toLatin1() + "\"";
    return *JsonValue::parse(head + (members[0] ? ", " : "") + members + "}");
}

} // namespace

TEST(RichText, LinkRule)
{
    struct Case
    {
        const char* link;
        bool allowed;
    } cases[] = {
        {"https://example.com/path?q=1", true},
        {"HTTP://example.com", true},
        {"https://", false},
        {"http:relative", false},
        {"mailto:", false},
        {"mailto:a@b.c", true},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"example.com", false},
        {"", false},
        {"https://exa mple.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RichText::isAllowedLink(QString::fromLatin1(c.link)), c.allowed) << c.link;
}

TEST(RichText, PictureSniffingAndNaming)
{
    struct Case
    {
        QByteArray bytes;
        const char* type;
    } cases[] = {
        {QByteArray("\x89PNG\r\n\x1a\n", 8), "image/png"},
        {QByteArray("\xFF\xD8\xFF"), "image/jpeg"},
        {QByteArray("\xFF\xD8"), nullptr},
        {QByteArray("GIF89a"), "image/gif"},
        {QByteArray("BM...."), nullptr},
        {QByteArray(), nullptr},
    };
    for (const Case& c : cases) {
        const auto type = RichText::imageType(c.bytes);
        ASSERT_EQ(type.has_value(), c.type != nullptr) << c.bytes.toHex().constData();
        if (type) {
            EXPECT_EQ(type->mimeType, QLatin1String(c.type));
        }
    }
    const QByteArray gif("GIF89a");
    const auto name = RichText::pictureName(gif);
    ASSERT_TRUE(name);
    const QString digest = QStringLiteral("610f5ae4d76e332636a17bd357fd6ce99029316a99d320280d4d77a746bf29e8");
    EXPECT_EQ(RichText::sha256Hex(QStringLiteral("GIF89a")), digest);
    EXPECT_EQ(name->name, digest.left(16));
    EXPECT_EQ(name->fileName, digest + QStringLiteral(".gif"));
    EXPECT_EQ(name->mimeType, QStringLiteral("image/gif"));
    EXPECT_FALSE(RichText::pictureName("plain text"));
}

TEST(RichText, NormalizationMergesCleansAndPrunes)
{
    RichText rich;
    TRun styledPicture = picture(QStringLiteral("p1"), 40);
    styledPicture.bold = true;
    styledPicture.text = QStringLiteral("ignored");
    rich.paragraphs = {
        Paragraph {RichText::ListKind::Bullet,
                   12,
                   {linked(QStringLiteral("a"), QStringLiteral("https://x.org"), true),
                    linked(QStringLiteral("b"), QStringLiteral("https://x.org"), true), text(QString()),
                    linked(QStringLiteral("c"), QStringLiteral("ftp://x.org"))}},
        Paragraph {std::nullopt, -3, {text(QStringLiteral("x"), true), styledPicture, text(QStringLiteral("y"), true)}},
    };
    rich.pictures[QStringLiteral("p1")] = {QStringLiteral("image/png"), QStringLiteral("f.png"), std::nullopt};
    rich.pictures[QStringLiteral("unused")] = {QStringLiteral("image/png"), std::nullopt, QByteArray("x")};

    const RichText n = rich.normalized();
    ASSERT_EQ(n.paragraphs.size(), 2u);
    EXPECT_EQ(n.paragraphs[0].level, 8);
    EXPECT_EQ(n.paragraphs[0].runs,
              (std::vector<TRun> {linked(QStringLiteral("ab"), QStringLiteral("https://x.org"), true),
                                  text(QStringLiteral("c"))}));
    EXPECT_EQ(n.paragraphs[1].level, 0);
    EXPECT_EQ(n.paragraphs[1].runs,
              (std::vector<TRun> {text(QStringLiteral("x"), true), picture(QStringLiteral("p1"), 40),
                                  text(QStringLiteral("y"), true)}));
    EXPECT_EQ(n.pictures.size(), 1u);
    EXPECT_TRUE(n.pictures.count(QStringLiteral("p1")));
    EXPECT_EQ(n.normalized(), n);
}

TEST(RichText, PlainTextAndListNumbers)
{
    using K = RichText::ListKind;
    std::vector<Paragraph> ps = {
        item(K::Number, 0, QStringLiteral("one")),
        item(K::Number, 0, QStringLiteral("two")),
        item(K::Bullet, 1, QStringLiteral("nested")),
        item(K::Number, 0, QStringLiteral("three")),
        Paragraph {std::nullopt, 0, {text(QStringLiteral("plain")), picture(QStringLiteral("p"))}},
        item(K::Number, 20, QStringLiteral("deep")),
    };
    EXPECT_EQ(RichText::plainText(ps),
              QStringLiteral("1. one\n2. two\n\t\u2022 nested\n1. three\nplain\n\t\t\t\t\t\t\t\t1. deep"));
    EXPECT_EQ(RichText::listNumber(1, ps), 2);
    EXPECT_EQ(RichText::listNumber(4, ps), std::nullopt);
    EXPECT_EQ(RichText::listNumber(99, ps), std::nullopt);
    EXPECT_EQ(RichText::listNumber(-1, ps), std::nullopt);
    EXPECT_TRUE(RichText::hasFormatting(ps));
    EXPECT_FALSE(RichText::hasFormatting(RichText::initPlainText(QStringLiteral("a\nb")).paragraphs));
}

TEST(RichText, PlainTextRoundTripThroughInit)
{
    for (const QString& text : {QString(), QStringLiteral("a"), QStringLiteral("a\n\nb\n")}) {
        const RichText rich = RichText::initPlainText(text);
        EXPECT_EQ(RichText::plainText(rich.paragraphs), text);
    }
    const RichText empty = RichText::initPlainText(QString());
    ASSERT_EQ(empty.paragraphs.size(), 1u);
    EXPECT_TRUE(empty.paragraphs[0].runs.empty());
}

TEST(RichText, JsonOutcomes)
{
    const QString plain = QStringLiteral("t");
    struct Case
    {
        const char* what;
        JsonValue value;
        RichTextJsonOutcome outcome;
    } cases[] = {
        {"empty object", json("{}"), RichTextJsonOutcome::Unrecognised},
        {"array", json("[]"), RichTextJsonOutcome::Unrecognised},
        {"text", json("\"rich\""), RichTextJsonOutcome::Unrecognised},
        {"null", json("null"), RichTextJsonOutcome::Unrecognised},
        {"version 2", json(R"({"version": 2})"), RichTextJsonOutcome::Unrecognised},
        {"version text", json(R"({"version": "1"})"), RichTextJsonOutcome::Unrecognised},
        {"version 1e300", json(R"({"version": 1e300})"), RichTextJsonOutcome::Unrecognised},
        {"version 1.5, no hash", json(R"({"version": 1.5})"), RichTextJsonOutcome::Stale},
        {"wrong hash", json(R"({"version": 1, "text_sha256": "abc"})"), RichTextJsonOutcome::Stale},
        {"upper-case hash", richFor(plain, ""), RichTextJsonOutcome::Rich},
    };
    // The stored hash is compared in lower case.
    JsonObject upper = *cases[9].value.object();
    upper[QStringLiteral("text_sha256")] = RichText::sha256Hex(plain).toUpper();
    cases[9].value = upper;
    for (const Case& c : cases)
        EXPECT_EQ(RichTextJsonReader::read(c.value, plain).outcome, c.outcome) << c.what;

    // A hash of the text with CR LF does not match the text stored with LF.
    EXPECT_EQ(RichTextJsonReader::read(richFor(QStringLiteral("a\r\nb"), ""), QStringLiteral("a\nb")).outcome,
              RichTextJsonOutcome::Stale);
}

TEST(RichText, JsonReadingOfLevelsSizesAndPictures)
{
    const QString plain = QStringLiteral("t");
    const RichTextJsonReading r = RichTextJsonReader::read(richFor(plain, R"(
        "paragraphs": [
            {"list": "bullet", "level": -3},
            {"list": "number", "level": 2.9},
            {"list": "square", "level": 12},
            {"level": 1e300, "runs": [
                {"picture": "a", "width": 10.5, "height": -10.5},
                {"picture": "b", "width": "10", "height": 1e300},
                {"text": "x\r\ny", "bold": 1, "italic": true, "link": "ftp://x"},
                "junk"
            ]},
            "junk"
        ],
        "pictures": {
            "a": {"type": "image/png", "file": "../etc/passwd", "data": "iVBO\nRw=="},
            "b": {"type": "image/png", "file": ".hidden", "data": "aGk="},
            "c": {"file": "x.png"},
            "d": {"type": "image/gif", "file": "ok.gif", "data": "aGk"},
            "e": {}
        })"),
                                                           plain);
    ASSERT_EQ(r.outcome, RichTextJsonOutcome::Rich);
    const auto& ps = r.rich.paragraphs;
    ASSERT_EQ(ps.size(), 4u);
    EXPECT_EQ(ps[0].level, 0);
    EXPECT_EQ(ps[1].level, 2);
    EXPECT_EQ(ps[2].list, std::nullopt);
    EXPECT_EQ(ps[2].level, 8);
    EXPECT_EQ(ps[3].level, 0);
    ASSERT_EQ(ps[3].runs.size(), 3u);
    EXPECT_EQ(ps[3].runs[0].width, 11);
    EXPECT_EQ(ps[3].runs[0].height, -11);
    EXPECT_EQ(ps[3].runs[1].width, std::nullopt);
    EXPECT_EQ(ps[3].runs[1].height, std::nullopt);
    EXPECT_EQ(ps[3].runs[2].text, QStringLiteral("x\ny"));
    EXPECT_FALSE(ps[3].runs[2].bold);
    EXPECT_TRUE(ps[3].runs[2].italic);
    EXPECT_EQ(ps[3].runs[2].link, std::nullopt);

    const auto& pics = r.rich.pictures;
    ASSERT_EQ(pics.size(), 3u);
    EXPECT_EQ(pics.at(QStringLiteral("a")).file, std::nullopt);
    EXPECT_EQ(pics.at(QStringLiteral("a")).data, std::nullopt);
    EXPECT_EQ(pics.at(QStringLiteral("b")).file, std::nullopt);
    EXPECT_EQ(pics.at(QStringLiteral("b")).data, QByteArray("hi"));
    EXPECT_EQ(pics.at(QStringLiteral("d")).file, QStringLiteral("ok.gif"));
    EXPECT_EQ(pics.at(QStringLiteral("d")).data, std::nullopt);
}

TEST(RichText, WritingThenReadingGivesTheSameRichText)
{
    using K = RichText::ListKind;
    RichText rich;
    TRun link = linked(QStringLiteral("site"), QStringLiteral("https://example.com"), true);
    link.italic = true;
    link.underline = true;
    TRun pic = picture(QStringLiteral("p1"), 30);
    pic.height = 20;
    rich.paragraphs = {
        Paragraph {std::nullopt, 0, {link, pic}},
        item(K::Number, 3, QStringLiteral("deep")),
        Paragraph {std::nullopt, 0, {}},
        Paragraph {std::nullopt, 0, {picture(QStringLiteral("p2"))}},
    };
    rich.pictures[QStringLiteral("p1")] = {QStringLiteral("image/png"), QStringLiteral("f.png"),
                                           QByteArray("\x89PNG", 4)};
    rich.pictures[QStringLiteral("p2")] = {QStringLiteral("image/gif"), QStringLiteral("g.gif"), std::nullopt};
    const QString plain = RichText::plainText(rich.paragraphs);

    const JsonValue written = RichTextJsonWriter::jsonValue(rich, plain);
    const RichTextJsonReading back = RichTextJsonReader::read(*JsonValue::parse(written.toJson()), plain);
    ASSERT_EQ(back.outcome, RichTextJsonOutcome::Rich);
    RichText expected = rich;
    expected.pictures[QStringLiteral("p1")].file.reset(); // bytes win over the file name when both are held
    EXPECT_EQ(back.rich, expected);
    EXPECT_EQ(*written.member(QStringLiteral("pictures"))->member(QStringLiteral("p1"))->member(QStringLiteral("data")),
              JsonValue("iVBORw=="));

    // A level without list kind is not written and reads back as 0.
    RichText levelled;
    levelled.paragraphs = {Paragraph {std::nullopt, 5, {text(QStringLiteral("x"))}}};
    const JsonValue levelledJson = RichTextJsonWriter::jsonValue(levelled, QStringLiteral("x"));
    EXPECT_EQ(levelledJson.member(QStringLiteral("paragraphs"))->array()->at(0).member(QStringLiteral("level")),
              nullptr);
    EXPECT_EQ(RichTextJsonReader::read(levelledJson, QStringLiteral("x")).rich.paragraphs[0].level, 0);
    EXPECT_EQ(levelledJson.member(QStringLiteral("pictures")), nullptr);
}
