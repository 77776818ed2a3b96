#include "core/JsonReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace zv;

namespace {

// Qt's reading of the text, which the fast reader must give wherever it answers.
std::optional<JsonValue> readByQt(const QByteArray& text)
{
    Result<JsonValue> value = JsonValue::parseWithQt(text);
    return value ? std::optional(std::move(value).value()) : std::nullopt;
}

} // namespace

TEST(JsonReader, ReadsStandardJsonExactlyAsQt)
{
    const char* texts[] = {
        R"({"b": [1, -0, -0.0, 0.5, 1e2, 1E-2, -12.50e+1, 9007199254740993, 123456789012345678901234], "a": {}})",
        R"(["", "plain", "esc \" \\ \/ \b \f \n \r \t", "\u00e9\u20AC", "\ud83d\ude00", "\ud800 lone", "\u0000"])",
        "[\"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x98\x80 \x7f\"]",
        " \t\r\n[ true , false , null ] \n",
        "\xEF\xBB\xBF{\"k\":1}",
        "\"top\"",
        "-1.5e300",
        R"({"deep": [[[[[[[[[[{"x": [[]]}]]]]]]]]]]})",
        R"([{"k": 1, "": 2, "a b": 3}, {"k": 4, "": 5, "a b": 6, "\u006b2": 7, "k\u00e9": 8,
            "a key that is longer than thirty-two bytes": 9}, {"k": {"k": 10}}])",
    };
    for (const char* text : texts) {
        const auto fast = JsonReader::read(QByteArrayView(text).startsWith("\xEF\xBB\xBF") ? text + 3 : text);
        const auto qt = readByQt(QByteArray(text));
        ASSERT_TRUE(fast.has_value()) << text;
        ASSERT_TRUE(qt.has_value()) << text;
        EXPECT_TRUE(identical(*fast, *qt)) << text << "\n"
                                           << fast->toJson().constData() << "\n"
                                           << qt->toJson().constData();
    }
}

TEST(JsonReader, LeavesErrorsAndUnusualTextToQt)
{
    // Anything the reader is not sure of reads as Qt reads it, errors and their texts included.
    const char* texts[] = {
        "",
        " ",
        "{",
        "[1,]",
        "{\"a\":1,}",
        "01",
        "1.",
        ".5",
        "+1",
        "-",
        "1e",
        "1e400",
        "1e-400",
        "5e-324",
        "{\"a\":1,\"a\":2}",
        "\"\\x\"",
        "\"tab\there\"",
        "\"\\u12\"",
        "\"\xc3\"",
        "\"\xed\xa0\x80\"",
        "\"\xef\xbf\xbe\"",
        "\"\xc0\xaf\"",
        "\"\xf4\x90\x80\x80\"",
        "[1 2]",
        "tru",
        "nul",
        "[1] x",
        "\"open",
        "\xEF\xBB\xBF\xEF\xBB\xBF{}",
        "[\"\xEF\xBB\xBF.d\"]",
    };
    for (const char* text : texts) {
        const QByteArray bytes(text);
        EXPECT_FALSE(JsonReader::read(bytes).has_value()) << text;
        const auto value = JsonValue::parse(bytes);
        const auto qt = JsonValue::parseWithQt(bytes);
        ASSERT_EQ(value.ok(), qt.ok()) << text;
        if (value) {
            EXPECT_TRUE(identical(*value, *qt)) << text;
        } else {
            EXPECT_EQ(value.error(), qt.error()) << text;
        }
    }
    // Nesting deeper than the reader goes still reads, through Qt.
    const QByteArray deep = QByteArray(300, '[') + QByteArray(300, ']');
    EXPECT_FALSE(JsonReader::read(deep).has_value());
    EXPECT_TRUE(JsonValue::parse(deep).ok());
}
