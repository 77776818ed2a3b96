#include "platform/atspi/TextOffsets.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// "a", an emoji (two UTF-16 units, one code point), "bc": four code points in five units.
const QString text = QStringLiteral("a\U0001F600bc");

} // namespace

TEST(AtspiTextOffsets, ConvertsBetweenCodePointsAndUtf16Units)
{
    struct Case
    {
        const char* name;
        int points;
        int utf16;
    };
    const Case cases[] = {
        {"start", 0, 0},
        {"before the pair", 1, 1},
        {"after the pair", 2, 3},
        {"end: a caret after the last character", 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOffsets::toUtf16(text, c.points), c.utf16);
        EXPECT_EQ(TextOffsets::toCodePoints(text, c.utf16), c.points);
    }
    EXPECT_EQ(TextOffsets::toCodePoints(text, 2), 2) << "inside the pair counts the pair";
}

// A caret past the end of the text read from the application (an empty text from a read that failed quietly, or a
// text typed into since) is no place in that text; the end of the text, or its start when it read as empty, would
// put the caret where it is not.
TEST(AtspiTextOffsets, AnOffsetOutsideTheTextReadIsNoOffset)
{
    struct Case
    {
        const char* name;
        QString text;
        int points;
    };
    const Case cases[] = {
        {"one past the end", text, 5},
        {"a text read as empty", QString(), 37},
        {"before the start", text, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOffsets::toUtf16(c.text, c.points), std::nullopt);
    }
    EXPECT_EQ(TextOffsets::toUtf16(QString(), 0), 0) << "the caret of an empty text";
}
