#include "expansion/CaretLocator.h"
#include "support/FakeAccessibilityQueries.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace zv;
using zv::test::FakeAccessibilityQueries;

namespace {

// A field holding `text` with the caret at `caret`; characters are 8 wide, 16 high, starting at (100, 200).
struct Field : FakeAccessibilityQueries
{
    Field(const QString& content, int caret, int selected = 0)
    {
        text = content;
        selection = TextRange {caret, selected};
    }
};

QRectF charsRect(int column, int count, int line = 0)
{
    return QRectF(100 + 8 * column, 200 + 16 * line, 8 * count, 16);
}

} // namespace

TEST(CaretLocator, LocatesTheTypedAbbreviationOrItsStartBeforeTheCaret)
{
    const struct
    {
        const char* text;
        int caret;
        const char* abbreviation;
        std::optional<int> start; // column where the found range begins
        int length;
    } cases[] = {
        {"hello sig", 9, "sig", 6, 3},
        {"hello si", 8, "sig", 6, 2}, // the completing key has not arrived yet
        {"hello xyz", 9, "sig", std::nullopt, 0},
        {"x", 1, "xy", 0, 1}, // caret too close to the start for the full length
        {"z", 1, "xy", std::nullopt, 0},
        {"ab", 2, "b", 1, 1},
    };
    for (const auto& c : cases) {
        Field field(QString::fromUtf8(c.text), c.caret);
        const auto info = CaretInfo::locate(field, QString::fromUtf8(c.abbreviation));
        SCOPED_TRACE(c.text);
        ASSERT_EQ(info.has_value(), c.start.has_value());
        if (!info)
            continue;
        EXPECT_EQ(info->start, charsRect(*c.start, c.length));
        EXPECT_EQ(info->startIndex, *c.start);
        EXPECT_EQ(info->lineStartX, 100);
        EXPECT_EQ(info->fontSize, 13.0);
        EXPECT_EQ(info->fontName, QStringLiteral("Monospace"));
    }
}

TEST(CaretLocator, TriesOnlyLengthsThatFitBeforeTheCaret)
{
    Field oneUnit("ab", 2);
    CaretInfo::locate(oneUnit, "b");
    EXPECT_EQ(oneUnit.stringsAsked, (QList<TextRange> {{1, 1}}));

    Field nearStart("z", 1);
    CaretInfo::locate(nearStart, "xy");
    EXPECT_EQ(nearStart.stringsAsked, (QList<TextRange> {{0, 1}}));
}

TEST(CaretLocator, WithoutAbbreviationFindsTheCaretAndTheFontBeforeIt)
{
    Field field("hello", 5);
    const auto info = CaretInfo::locate(field, {});
    ASSERT_TRUE(info);
    EXPECT_EQ(info->start, charsRect(5, 0));
    EXPECT_EQ(info->startIndex, 5);
    EXPECT_EQ(field.fontsAsked, QList<int> {4});

    Field empty("", 0);
    empty.boundsOverride = [](TextRange) { return QRectF(100, 200, 0, 16); };
    ASSERT_TRUE(CaretInfo::locate(empty, {}));
    EXPECT_EQ(empty.fontsAsked, QList<int> {0});
}

TEST(CaretLocator, ASelectionIsNoCaretButStillPlacesPanels)
{
    Field field("hello world", 6, 5);
    EXPECT_FALSE(CaretInfo::locate(field, "wor"));
    const auto element = CaretLocator::focusedElement(field);
    const auto selection = CaretLocator::selectedTextRange(field, element);
    ASSERT_EQ(selection, (TextRange {6, 5}));
    EXPECT_EQ(CaretLocator::boundsForRange(field, element, selection->location, selection->length), charsRect(6, 5));
}

TEST(CaretLocator, ImplausibleRectanglesCountAsNoAnswer)
{
    const struct
    {
        QRectF answer;
        bool accepted; // by boundsForRange
        bool locatable; // by CaretInfo::locate, which also limits the height
    } cases[] = {
        {QRectF(0, 0, 0, 0), false, false},       {QRectF(0, 0, 10, 16), false, false},
        {QRectF(10, 20, 4000, 16), false, false}, {QRectF(10, 20, 3999, 16), true, true},
        {QRectF(10, 20, 10, 0), false, false},    {QRectF(10, 20, 10, 250), true, false},
        {QRectF(10, 20, 10, 5), true, false},     {QRectF(10, 20, 10, 6), true, true},
        {QRectF(10, 20, 10, 200), true, true},
    };
    for (const auto& c : cases) {
        Field field("hello sig", 9);
        field.boundsOverride = [&](TextRange) { return c.answer; };
        SCOPED_TRACE(testing::PrintToString(c.answer.height()) + " " + testing::PrintToString(c.answer.width()));
        EXPECT_EQ(CaretLocator::boundsForRange(field, field.focusedElement(), 6, 3).has_value(), c.accepted);
        EXPECT_EQ(CaretInfo::locate(field, "sig").has_value(), c.locatable);
    }
}

TEST(CaretLocator, FontOutsideTheLimitsLeavesOnlyTheFontOut)
{
    const struct
    {
        std::optional<FontAttributes> font;
        std::optional<double> size;
        std::optional<QString> name;
    } cases[] = {
        {FontAttributes {5, "Sans"}, std::nullopt, std::nullopt},
        {FontAttributes {97, "Sans"}, std::nullopt, std::nullopt},
        {FontAttributes {6, "Sans"}, 6, "Sans"},
        {FontAttributes {96, std::nullopt}, 96, std::nullopt},
        {FontAttributes {std::nullopt, "Sans"}, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Field field("hello sig", 9);
        field.font = c.font;
        const auto info = CaretInfo::locate(field, "sig");
        ASSERT_TRUE(info);
        EXPECT_EQ(info->fontSize, c.size);
        EXPECT_EQ(info->fontName, c.name);
        EXPECT_EQ(info->start, charsRect(6, 3));
    }
}

TEST(CaretLocator, LineStartComesFromTheFirstCharacterOnTheSameVisualLine)
{
    Field secondLine("first\nab sig", 12);
    const auto info = CaretInfo::locate(secondLine, "sig");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->start, charsRect(3, 3, 1));
    EXPECT_EQ(info->lineStartX, 100);

    // A soft-wrapped paragraph: its first character is on the visual line above.
    Field wrapped("a long paragraph sig", 20);
    wrapped.boundsOverride = [&](TextRange r) -> std::optional<QRectF> {
        if (r.location == 0)
            return QRectF(100, 184, 8, 16);
        return QRectF(120 + 8 * r.location - 8 * 17, 200, 8 * r.length, 16);
    };
    const auto wrappedInfo = CaretInfo::locate(wrapped, "sig");
    ASSERT_TRUE(wrappedInfo);
    EXPECT_EQ(wrappedInfo->lineStartX, 120);

    // A line whose reported start lies right of the abbreviation (right-to-left or odd answers) is not taken.
    Field odd("ab sig", 6);
    odd.boundsOverride = [&](TextRange r) -> std::optional<QRectF> {
        return r.location == 0 ? QRectF(300, 200, 8, 16) : odd.layoutBounds(r);
    };
    EXPECT_EQ(CaretInfo::locate(odd, "sig")->lineStartX, 124);

    Field noLines("ab sig", 6);
    noLines.lineOverride = [](int) { return std::nullopt; };
    EXPECT_EQ(CaretInfo::locate(noLines, "sig")->lineStartX, 124);
}

TEST(CaretLocator, NothingFocusedGivesNothing)
{
    Field field("hello sig", 9);
    field.hasFocus = false;
    EXPECT_FALSE(CaretInfo::locate(field, "sig"));
    EXPECT_FALSE(CaretLocator::lineRects(field, "sig", 6));
    EXPECT_FALSE(CaretLocator::selectedTextRange(field, nullptr));
    EXPECT_FALSE(CaretLocator::boundsForRange(field, nullptr, 0, 1));
}

TEST(CaretLocator, LineAnchorsCountOffsetsInTheGivenText)
{
    const struct
    {
        QString text;
        QList<LineAnchor> anchors;
    } cases[] = {
        {"ab\r\ncd", {{0, "ab"}, {4, "cd"}}},
        {"ab\ncd", {{0, "ab"}, {3, "cd"}}},
        {"ab\rcd", {{0, "ab"}, {3, "cd"}}},
        {"abcdefgh", {{0, "abcdef"}}},
        {"a\n", {{0, "a"}, {2, ""}}},
        {"\n\nx", {{0, ""}, {1, ""}, {2, "x"}}},
        {"", {{0, ""}}},
        // Characters, not UTF-16 units: an emoji with a skin tone is one character of four units.
        {QString::fromUtf8("\U0001F44D\U0001F3FDabcdefg\r\nz"),
         {{0, QString::fromUtf8("\U0001F44D\U0001F3FDabcde")}, {13, "z"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaretLocator::lineAnchors(c.text), c.anchors) << c.text.toStdString();
}

TEST(CaretLocator, LineRectsFindTheInsertedLines)
{
    // "\nhello" was inserted at index 2 of "ab".
    Field field("ab\nhello", 8);
    const auto rects = CaretLocator::lineRects(field, "\nhello", 2);
    ASSERT_TRUE(rects);
    EXPECT_EQ(*rects, (QList<std::optional<QRectF>> {std::nullopt, charsRect(0, 1, 1)}));

    Field changed("ab\nworld", 8);
    EXPECT_FALSE(CaretLocator::lineRects(changed, "\nhello", 2));
}

TEST(CaretLocator, LocateAsyncAnswersOnTheMainThreadWhileTheReceiverLives)
{
    Field field("hello sig", 9);
    QObject receiver;
    std::optional<std::optional<CaretInfo>> answer;
    CaretLocator::locateAsync(field, "sig", &receiver, [&](std::optional<CaretInfo> info) { answer = info; });
    EXPECT_FALSE(answer) << "delivered through the event loop, not on the query thread's stack";
    QCoreApplication::processEvents();
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->startIndex, 6);

    // A receiver deleted before the answer arrives gets nothing.
    answer.reset();
    auto gone = std::make_unique<QObject>();
    CaretLocator::locateAsync(field, "sig", gone.get(), [&](std::optional<CaretInfo> info) { answer = info; });
    gone.reset();
    QCoreApplication::processEvents();
    EXPECT_FALSE(answer);
}
