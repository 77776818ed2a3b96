#include "core/JsonValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zv;

namespace {
JsonValue parsed(const char* text)
{
    auto v = JsonValue::parse(QByteArray(text));
    EXPECT_TRUE(v.ok()) << text;
    return v.valueOr(JsonValue());
}
} // namespace

TEST(JsonValue, NumberTextFollowsTheIntegerRule)
{
    struct Case
    {
        double value;
        const char* text;
    } cases[] = {
        {3.0, "3"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1e+15"},
        {-1e15, "-1e+15"},
        {0.1, "0.1"},
        {12345678901234567890.0, "1.2345678901234567e+19"},
        {std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(jsonNumberText(c.value), QByteArray(c.text)) << c.value;
        if (std::isfinite(c.value)) {
            EXPECT_EQ(*parsed(c.text).number(), c.value) << c.text;
        }
    }
}

TEST(JsonValue, EqualityRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(JsonValue(1), JsonValue(1.0));
    EXPECT_EQ(JsonValue(0.0), JsonValue(-0.0));
    EXPECT_EQ(JsonValue(0.0).hash(), JsonValue(-0.0).hash());
    EXPECT_NE(JsonValue(nan), JsonValue(nan));
    EXPECT_NE(JsonValue(1), JsonValue(true));
    EXPECT_NE(JsonValue(nullptr), JsonValue(false));
    EXPECT_NE(JsonValue("1"), JsonValue(1));
    // Canonical equivalence: precomposed é equals e + combining acute, and they hash alike.
    const JsonValue precomposed(QStringLiteral("caf\u00e9"));
    const JsonValue decomposed(QStringLiteral("cafe\u0301"));
    EXPECT_EQ(precomposed, decomposed);
    EXPECT_EQ(precomposed.hash(), decomposed.hash());
    EXPECT_NE(JsonValue("a"), JsonValue("A"));
    // Arrays keep order; objects do not.
    EXPECT_NE(parsed("[1,2]"), parsed("[2,1]"));
    EXPECT_EQ(parsed(R"({"a":1,"b":[true,null]})"), parsed(R"({"b":[true,null],"a":1.0})"));
    EXPECT_EQ(parsed(R"({"a":1,"b":2})").hash(), parsed(R"({"b":2,"a":1})").hash());
    EXPECT_NE(parsed(R"({"a":1})"), parsed(R"({"a":1,"b":null})"));
}

TEST(JsonValue, ParsesAnyTopLevelValueAndRejectsGarbage)
{
    EXPECT_TRUE(parsed("\"x\"").isString());
    EXPECT_EQ(*parsed(" 42 ").number(), 42);
    EXPECT_TRUE(parsed("null").isNull());
    EXPECT_TRUE(parsed("\xEF\xBB\xBF{}").isObject());
    for (const char* bad : {"", "   ", "{", "1,2", "1],[2", "{\"a\":}", "tru", "[1 2]"}) {
        const Result<JsonValue> value = JsonValue::parse(QByteArray(bad));
        ASSERT_FALSE(value.ok()) << bad;
        EXPECT_FALSE(value.error().isEmpty()) << bad;
    }
}

TEST(JsonValue, WritesSortedKeysWithoutEscapingSlash)
{
    const JsonValue v = parsed(R"({"zeta":"a/b","alpha":{"y":[],"x":{}},"mid":["\"q\"\n\u0001", 2.5, false]})");
    EXPECT_EQ(v.toJson(JsonLayout::Compact),
              QByteArray(R"({"alpha":{"x":{},"y":[]},"mid":["\"q\"\n\u0001",2.5,false],"zeta":"a/b"})"));
    EXPECT_EQ(v.toJson(JsonLayout::Pretty),
              QByteArray("{\n"
                         "  \"alpha\" : {\n"
                         "    \"x\" : {},\n"
                         "    \"y\" : []\n"
                         "  },\n"
                         "  \"mid\" : [\n"
                         "    \"\\\"q\\\"\\n\\u0001\",\n"
                         "    2.5,\n"
                         "    false\n"
                         "  ],\n"
                         "  \"zeta\" : \"a/b\"\n"
                         "}"));
    // What we write reads back to the same value.
    EXPECT_EQ(parsed(v.toJson().constData()), v);
}

TEST(JsonValue, KeepsNonAsciiTextAsUtf8)
{
    const JsonValue v(QStringLiteral("Grüße 😀"));
    EXPECT_EQ(v.toJson(), QStringLiteral("\"Grüße 😀\"").toUtf8());
}

TEST(JsonValue, WritesTextAsQtEncodesIt)
{
    // Non-ASCII text is encoded by hand; it must give Qt's UTF-8 in every case, lone surrogates included.
    const QString samples[] = {
        QStringLiteral("a\u00e9b\u20ac\u0800\u07ff"), QStringLiteral("\U0001F600x\U0010FFFF"),
        QString(QChar(0xD800)) + QStringLiteral("b"), QStringLiteral("a") + QChar(0xDC00),
        QStringLiteral("\u00e9") + QChar(0xD83D),     QString(QChar(0xDE00)) + QChar(0xD83D) + QStringLiteral("\u00e9"),
    };
    for (const QString& s : samples) {
        EXPECT_EQ(JsonValue(s).toJson(JsonLayout::Compact), '"' + s.toUtf8() + '"') << s.toStdString();
    }
    EXPECT_EQ(JsonValue(QStringLiteral("\u00e9\"\u001f\u007f")).toJson(), QByteArray("\"\xc3\xa9\\\"\\u001f\x7f\""));
}

// Plain text is copied in blocks of eight units: a character that needs escaping or encoding, at any place in or
// across a block, must still come out as Qt's reader reads it back.
TEST(JsonValue, TextRoundTripsWithEveryCharacterAtEveryPlace)
{
    const QString specials[] = {
        QStringLiteral("\""),         QStringLiteral("\\"),   QStringLiteral("\n"),     QString(QChar(0x01)),
        QString(QChar(0x7F)),         QString(QChar(0x1F)),   QStringLiteral("\u00e9"), QString(QChar(0xFEFF)),
        QStringLiteral("\U0001F600"), QString(QChar(0x8000)), QString(QChar(0xFFFD)),
    };
    for (const QString& special : specials) {
        for (int length = 0; length <= 26; ++length) {
            for (int at = 0; at <= length; ++at) {
                QString text(length, QLatin1Char('a'));
                text.insert(at, special);
                SCOPED_TRACE(text.toStdString());
                const auto back = JsonValue::parseWithQt(JsonValue(JsonArray {text}).toJson(JsonLayout::Compact));
                ASSERT_TRUE(back && back->array() && back->array()->size() == 1);
                ASSERT_TRUE(back->array()->front().string());
                EXPECT_EQ(*back->array()->front().string(), text);
            }
        }
    }
}

// A text that begins with U+FEFF (or holds one anywhere) must read back unchanged, or every save and load would
// strip one more mark from a value.
TEST(JsonValue, ByteOrderMarkInsideTextSurvivesARoundTrip)
{
    const QString mark(QChar(0xFEFF));
    for (const QString& s : {mark + QStringLiteral("x"), mark, QStringLiteral("a") + mark + mark, mark + mark}) {
        SCOPED_TRACE(s.size());
        const JsonValue value(JsonObject {{s, JsonArray {s}}});
        const auto back = JsonValue::parse(value.toJson());
        ASSERT_TRUE(back);
        EXPECT_TRUE(identical(*back, value));
        const auto backWithQt = JsonValue::parseWithQt(value.toJson(JsonLayout::Compact));
        ASSERT_TRUE(backWithQt);
        EXPECT_TRUE(identical(*backWithQt, value));
    }
}
