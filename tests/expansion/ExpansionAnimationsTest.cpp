#include "expansion/ExpansionAnimations.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace zv;

namespace {

const ExpansionEffect allEffects[] = {ExpansionEffect::Off,     ExpansionEffect::Glide,  ExpansionEffect::Typewriter,
                                      ExpansionEffect::Pill,    ExpansionEffect::Sweep,  ExpansionEffect::Pop,
                                      ExpansionEffect::Unfold,  ExpansionEffect::Decode, ExpansionEffect::Focus,
                                      ExpansionEffect::SlideIn, ExpansionEffect::Bubble};

// Line height 30 makes the unit u exactly 1.
ExpansionMetrics metrics(std::vector<double> widths, double indent = 50, double abbreviationWidth = 40)
{
    return {30, indent, abbreviationWidth, std::move(widths)};
}

bool hasNoDecoration(const ExpansionFrame& f)
{
    return !f.abbreviation && f.blockScale == 1 && f.blur == 0 && !f.revealX && !f.pill && !f.sweep &&
        f.sparks.empty() && !f.glint && !f.bubble && !f.burst;
}

} // namespace

TEST(ExpansionAnimations, ClampsProgress)
{
    const auto m = metrics({100, 80});
    for (auto effect : allEffects) {
        SCOPED_TRACE(rawValue(effect).toStdString());
        EXPECT_EQ(ExpansionAnimations::frame(effect, -0.5, m), ExpansionAnimations::frame(effect, 0, m));
        EXPECT_EQ(ExpansionAnimations::frame(effect, 1.7, m), ExpansionAnimations::frame(effect, 1, m));
    }
}

TEST(ExpansionAnimations, EveryEffectEndsAtRest)
{
    for (const auto& widths : {std::vector<double> {}, std::vector<double> {100}, std::vector<double>(10, 60)}) {
        const auto m = metrics(widths);
        for (auto effect : allEffects) {
            SCOPED_TRACE(rawValue(effect).toStdString() + " lines " + std::to_string(widths.size()));
            const auto f = ExpansionAnimations::frame(effect, 1, m);
            EXPECT_TRUE(hasNoDecoration(f));
            EXPECT_EQ(
                f.lines,
                std::vector<ExpansionFrame::Line>(std::max<size_t>(widths.size(), 1), ExpansionFrame::visibleLine()));
            if (effect == ExpansionEffect::Typewriter)
                EXPECT_EQ(f.typed, 1.0);
            else
                EXPECT_FALSE(f.typed);
        }
    }
}

TEST(ExpansionAnimations, DurationOfEachEffect)
{
    const std::pair<ExpansionEffect, double> cases[] = {
        {ExpansionEffect::Off, 0},       {ExpansionEffect::Glide, 0.8},      {ExpansionEffect::Focus, 0.8},
        {ExpansionEffect::Pop, 0.85},    {ExpansionEffect::Unfold, 0.85},    {ExpansionEffect::SlideIn, 0.85},
        {ExpansionEffect::Decode, 0.95}, {ExpansionEffect::Typewriter, 0.9}, {ExpansionEffect::Pill, 0.9},
        {ExpansionEffect::Sweep, 0.9},   {ExpansionEffect::Bubble, 0.9}};
    for (const auto& [effect, seconds] : cases)
        EXPECT_DOUBLE_EQ(ExpansionAnimations::duration(effect), seconds) << rawValue(effect).toStdString();
}

TEST(ExpansionMetrics, ContentWidth)
{
    const struct
    {
        std::vector<double> widths;
        double indent;
        double expected;
    } cases[] = {
        {{}, 50, 50}, // no lines: the indent alone
        {{100}, 50, 150}, // the first line starts at the indent
        {{100, 140}, 50, 150},
        {{100, 180}, 50, 180}, // later lines start at 0
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ((ExpansionMetrics {30, c.indent, 10, c.widths}.contentWidth()), c.expected);
}

TEST(ExpansionAnimations, EmptyLineWidthsGiveOneLine)
{
    for (auto effect : allEffects)
        EXPECT_EQ(ExpansionAnimations::frame(effect, 0.5, metrics({})).lines.size(), 1u);
}

TEST(ExpansionAnimations, StaggerSpreadsLineWindows)
{
    // glide's line j starts at 0.15 + j·s and is fully in at 0.4 + j·s.
    const struct
    {
        size_t lines;
        double stagger;
    } cases[] = {{1, 0.08}, {2, 0.08}, {10, 0.48 / 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const auto m = metrics(std::vector<double>(c.lines, 60));
        const size_t last = c.lines - 1;
        const double end = 0.4 + double(last) * c.stagger;
        EXPECT_LT(ExpansionAnimations::frame(ExpansionEffect::Glide, end - 0.002, m).lines[last].opacity, 1);
        EXPECT_EQ(ExpansionAnimations::frame(ExpansionEffect::Glide, end + 0.001, m).lines[last],
                  ExpansionFrame::visibleLine());
    }
    EXPECT_NEAR(0.4 + 9 * (0.48 / 9), 0.88, 1e-12);
}

TEST(ExpansionAnimations, GlideLineStartsHiddenWhenAbbreviationIsGone)
{
    const auto f = ExpansionAnimations::frame(ExpansionEffect::Glide, 0.15, metrics({100}));
    EXPECT_FALSE(f.abbreviation);
    EXPECT_EQ(f.lines.at(0).opacity, 0);
    EXPECT_DOUBLE_EQ(f.lines.at(0).dy, 10);
}

TEST(ExpansionAnimations, PillGrowsFromTheAbbreviation)
{
    const auto m = metrics({100, 200}, 50, 40); // u 1, cw 200, n 2
    const auto atStart = ExpansionAnimations::frame(ExpansionEffect::Pill, 0.2, m);
    EXPECT_FALSE(atStart.abbreviation);
    ASSERT_TRUE(atStart.pill);
    EXPECT_NEAR(atStart.pill->rect.x, 42, 1e-9);
    EXPECT_NEAR(atStart.pill->rect.y, -2, 1e-9);
    EXPECT_NEAR(atStart.pill->rect.width, 56, 1e-9);
    EXPECT_NEAR(atStart.pill->rect.height, 30, 1e-9);
    EXPECT_DOUBLE_EQ(atStart.pill->corner, 12);
    EXPECT_DOUBLE_EQ(atStart.pill->fill, 48.0 / 255);

    // Back-out with overshoot 0.6: k(0.5) = 0.95; past x 0.625 it overshoots.
    const double startWidth = 56;
    const double endWidth = 200 + 24;
    const auto half = ExpansionAnimations::frame(ExpansionEffect::Pill, 0.2 + 0.5 * 0.4, m);
    EXPECT_NEAR(half.pill->rect.width, startWidth + 0.95 * (endWidth - startWidth), 1e-9);
    const auto over = ExpansionAnimations::frame(ExpansionEffect::Pill, 0.2 + 0.7 * 0.4, m);
    EXPECT_GT(over.pill->rect.width, endWidth);
    EXPECT_GT(over.pill->rect.height, 2 * 30 + 8);

    const auto early = ExpansionAnimations::frame(ExpansionEffect::Pill, 0.1, m);
    ASSERT_TRUE(early.abbreviation);
    EXPECT_GT(early.abbreviation->violet, 0);
    EXPECT_DOUBLE_EQ(early.pill->corner, 10);
    EXPECT_FALSE(ExpansionAnimations::frame(ExpansionEffect::Pill, 1, m).pill);
}

TEST(ExpansionAnimations, SweepRevealsThenLeaves)
{
    const auto m = metrics({100});
    for (double p : {0.0, 0.05, 0.1})
        EXPECT_EQ(ExpansionAnimations::frame(ExpansionEffect::Sweep, p, m).revealX, -30.0) << p;
    EXPECT_FALSE(ExpansionAnimations::frame(ExpansionEffect::Sweep, 0.75, m).revealX);
    EXPECT_TRUE(ExpansionAnimations::frame(ExpansionEffect::Sweep, 0.84, m).sweep);
    EXPECT_FALSE(ExpansionAnimations::frame(ExpansionEffect::Sweep, 0.85, m).sweep);
    for (double p : {0.0, 0.3, 0.8, 1.0})
        EXPECT_EQ(ExpansionAnimations::frame(ExpansionEffect::Sweep, p, m).lines,
                  std::vector<ExpansionFrame::Line>(1, ExpansionFrame::visibleLine()));
}

TEST(ExpansionAnimations, DecodeSeedChangesSixtyTimes)
{
    const auto m = metrics({100});
    const std::pair<double, int> cases[] = {{0, 0}, {1.0 / 60 - 1e-9, 0}, {0.5, 30}, {0.99, 59}};
    for (const auto& [p, seed] : cases)
        EXPECT_EQ(ExpansionAnimations::frame(ExpansionEffect::Decode, p, m).decodeSeed, seed) << p;
}

TEST(ExpansionAnimations, DecodeGlyphsOfKnownLine)
{
    using Kind = ExpansionAnimations::Glyph::Kind;
    const auto glyphs = ExpansionAnimations::glyphs(QStringLiteral("hello world"), 0, 0, 0.5);
    const std::vector<ExpansionAnimations::Glyph> expected = {
        {Kind::Text, "h"},   {Kind::Text, "e"},  {Kind::Text, "l"},   {Kind::Text, "l"},
        {Kind::Text, "o"},   {Kind::Hidden, {}}, {Kind::Random, "P"}, // alphabet index 41
        {Kind::Random, "h"}, // 7
        {Kind::Random, "E"}, // 30
        {Kind::Random, "l"}, // 11
        {Kind::Random, "5"}, // 57
    };
    EXPECT_EQ(glyphs, expected);
}

TEST(ExpansionAnimations, DecodeScramblesAtMostEightAhead)
{
    using Kind = ExpansionAnimations::Glyph::Kind;
    const QString line = QStringLiteral("abcdefghijklmnopqrst");
    const auto glyphs = ExpansionAnimations::glyphs(line, 3, 17, 0);
    ASSERT_EQ(glyphs.size(), 20u);
    for (size_t k = 0; k < glyphs.size(); ++k)
        EXPECT_EQ(glyphs[k].kind, k < 8 ? Kind::Random : Kind::Hidden) << k;
    EXPECT_EQ(glyphs, ExpansionAnimations::glyphs(line, 3, 17, 0));
    EXPECT_NE(glyphs, ExpansionAnimations::glyphs(line, 3, 18, 0));

    const auto spaced = ExpansionAnimations::glyphs(QStringLiteral("ab cd"), 0, 0, 0);
    EXPECT_EQ(spaced[2].kind, Kind::Hidden);
    EXPECT_EQ(spaced[3].kind, Kind::Random);

    // One glyph per user-perceived character: an accented letter made of two code points is one glyph.
    EXPECT_EQ(ExpansionAnimations::glyphs(QStringLiteral("e\u0301x"), 0, 0, 1).front().character,
              QStringLiteral("e\u0301"));
}

TEST(ExpansionAnimations, SparksFromSeedFour)
{
    SplitMix64 generator(4);
    EXPECT_NEAR(generator.nextUnit(), 0.431456, 5e-7);
    EXPECT_NEAR(generator.nextUnit(), 0.892407, 5e-7);
    EXPECT_NEAR(generator.nextUnit(), 0.859117, 5e-7);

    const auto& sparks = ExpansionAnimations::sparks();
    ASSERT_EQ(sparks.size(), 22u);
    EXPECT_NEAR(sparks[0].angle, 2.70954, 5e-6);
    EXPECT_NEAR(sparks[0].distance, 83.5444, 5e-5);
    EXPECT_NEAR(sparks[0].size, 3.71823, 5e-6);
    for (const auto& spark : sparks) {
        EXPECT_GE(spark.angle, 0);
        EXPECT_LT(spark.angle, 6.28);
        EXPECT_GE(spark.distance, 30);
        EXPECT_LT(spark.distance, 90);
        EXPECT_GE(spark.size, 2);
        EXPECT_LT(spark.size, 4);
    }
}

TEST(ExpansionAnimations, PopSparksFlyFromTheAbbreviation)
{
    const auto m = metrics({100}, 50, 40); // centre (75, 12)
    EXPECT_TRUE(ExpansionAnimations::frame(ExpansionEffect::Pop, 0.08, m).sparks.empty());
    const auto f = ExpansionAnimations::frame(ExpansionEffect::Pop, 0.6 - 1e-9, m);
    ASSERT_EQ(f.sparks.size(), 22u);
    const auto& first = ExpansionAnimations::sparks()[0];
    EXPECT_NEAR(f.sparks[0].x, 75 + std::cos(first.angle) * first.distance, 1e-6);
    EXPECT_NEAR(f.sparks[0].y, 12 + std::sin(first.angle) * first.distance, 1e-6);
    EXPECT_NEAR(f.sparks[0].opacity, 0, 1e-6);
    EXPECT_TRUE(ExpansionAnimations::frame(ExpansionEffect::Pop, 0.6, m).sparks.empty());
}

TEST(ExpansionAnimations, SlideInDropsFaintGhosts)
{
    // One line: window [0.18, 0.5]; e = 0.9 where (1 - x)^3 = 0.1.
    const double x = 1 - std::cbrt(0.1);
    const auto f = ExpansionAnimations::frame(ExpansionEffect::SlideIn, 0.18 + x * 0.32, metrics({100}));
    const auto& line = f.lines.at(0);
    EXPECT_NEAR(line.dx, 22, 1e-9);
    ASSERT_EQ(line.ghosts.size(), 1u);
    EXPECT_NEAR(line.ghosts[0].opacity, 0.018, 1e-9);
    EXPECT_NEAR(line.ghosts[0].dx, 22 + 1.8, 1e-9);
}

TEST(ExpansionAnimations, BubbleBurstsAfterGrowing)
{
    const auto m = metrics({100}, 50, 40); // centre (85, 14)
    const auto grown = ExpansionAnimations::frame(ExpansionEffect::Bubble, 0.35 - 1e-9, m);
    EXPECT_TRUE(grown.bubble);
    EXPECT_FALSE(grown.burst);

    const auto burst = ExpansionAnimations::frame(ExpansionEffect::Bubble, 0.35, m);
    EXPECT_FALSE(burst.bubble);
    ASSERT_TRUE(burst.burst);
    EXPECT_DOUBLE_EQ(burst.burst->opacity, 1);
    ASSERT_EQ(burst.burst->segments.size(), 14u);
    EXPECT_DOUBLE_EQ(burst.burst->segments[0].x2, 85 + 60);
    EXPECT_DOUBLE_EQ(burst.burst->segments[0].x1, 85 + 0.7 * 60);
    EXPECT_FALSE(ExpansionAnimations::frame(ExpansionEffect::Bubble, 0.5, m).burst);
}

TEST(ExpansionAnimations, FocusBlursAndScalesAboutTheAnchor)
{
    const auto m = metrics({100, 80}); // cw 150, n 2
    const auto f = ExpansionAnimations::frame(ExpansionEffect::Focus, 0.05, m); // e = 0
    EXPECT_DOUBLE_EQ(f.blur, 6);
    EXPECT_DOUBLE_EQ(f.blockScale, 1.06);
    EXPECT_DOUBLE_EQ(f.anchorX, 0.1 * 170 - 10);
    EXPECT_DOUBLE_EQ(f.anchorY, 30);
    EXPECT_EQ(f.lines.at(1).opacity, 0);
}
