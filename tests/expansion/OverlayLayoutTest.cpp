#include "expansion/OverlayLayout.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace zv;

namespace {
using Tops = std::vector<std::optional<double>>;
constexpr auto none = std::nullopt;
} // namespace

TEST(OverlayLayout, TextLimits)
{
    const struct
    {
        QString text;
        bool accepted;
    } cases[] = {
        {QString(2000, QLatin1Char('a')), true},
        {QString(2001, QLatin1Char('a')), false},
        {QStringLiteral("e\u0301").repeated(2000), true}, // 4000 UTF-16 units, 2000 characters
        {QStringLiteral("a\n").repeated(19) + QLatin1String("a"), true}, // 20 pieces
        {QStringLiteral("a\n").repeated(20) + QLatin1String("a"), false}, // 21 pieces
        {QStringLiteral("a\r\n").repeated(10), false}, // a CR LF separates twice: 21 pieces
        {QStringLiteral("a\u2028").repeated(20), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayLayout::acceptsText(c.text), c.accepted) << c.text.left(12).toStdString();
    EXPECT_EQ(OverlayLayout::pieceCount(QStringLiteral("a\r\nb")), 3);
}

TEST(OverlayLayout, PanelGeometry)
{
    // Line height 30, caret at (200, 100) on a line starting at x 150, one line of width 100, indent 50.
    const auto g = OverlayLayout::panelGeometry(30, 150, 100, {30, 50, 30, {100}});
    EXPECT_EQ(g.frame, QRectF(30, -20, 570, 270));
    EXPECT_EQ(g.origin, QPointF(120, 120));

    const struct
    {
        double lineHeight;
        double margin;
        double rightRoom;
    } cases[] = {{30, 120, 300}, {15, 60, 150}, {6, 40, 80}};
    for (const auto& c : cases) {
        const auto geometry = OverlayLayout::panelGeometry(c.lineHeight, 0, 0, {c.lineHeight, 0, 0, {100}});
        EXPECT_EQ(geometry.origin, QPointF(c.margin, c.margin)) << c.lineHeight;
        EXPECT_DOUBLE_EQ(geometry.frame.width(), 100 + c.margin + c.rightRoom) << c.lineHeight;
        EXPECT_DOUBLE_EQ(geometry.frame.height(), c.lineHeight + 2 * c.margin) << c.lineHeight;
    }
}

TEST(OverlayLayout, FadeAndProgress)
{
    const std::pair<double, double> alphas[] = {{0, 1}, {0.5, 1}, {0.8799, 1}, {0.88, 1}, {0.94, 0.5}, {1, 0}};
    for (const auto& [t, alpha] : alphas)
        EXPECT_NEAR(OverlayLayout::alpha(t), alpha, 1e-9) << t;
    EXPECT_DOUBLE_EQ(OverlayLayout::progress(ExpansionEffect::Glide, 0.4), 0.5);
    EXPECT_GE(OverlayLayout::progress(ExpansionEffect::Off, 0), 1); // ends on its first frame
}

TEST(OverlayLayout, FontSizeFallsBackToLineHeight)
{
    EXPECT_EQ(OverlayLayout::fontSize(13, 30), 13);
    EXPECT_EQ(OverlayLayout::fontSize(std::nullopt, 30), 25);
    EXPECT_EQ(OverlayLayout::fontSize(std::nullopt, 15), 13); // 12.5 rounds away from zero
}

TEST(OverlayLayout, SolveAlignmentFillsMissingTops)
{
    const double lh = 30;
    const struct
    {
        const char* name;
        Tops measured;
        std::optional<Tops> expected;
    } cases[] = {
        {"interpolates", {0, none, 40}, Tops {0, 20, 40}},
        {"extrapolates the measured spacing", {0, 18, none, none}, Tops {0, 18, 36, 54}},
        {"extrapolates by the line height", {0, none}, Tops {0, 30}},
        {"leaves the first line open", {none, 20, none}, Tops {none, 20, 50}},
        {"a line far from its prediction", {0, 30 + 2.5 * lh}, std::nullopt},
        {"nothing measured", {none, none}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double caretTop = 100;
        const double lineStartX = 150;
        std::vector<std::optional<QRectF>> rects;
        std::vector<double> predictedTops;
        for (size_t i = 0; i < c.measured.size(); ++i) {
            predictedTops.push_back(double(i) * lh);
            if (c.measured[i])
                rects.push_back(QRectF(lineStartX, caretTop + *c.measured[i], 8, lh));
            else
                rects.push_back(std::nullopt);
        }
        const auto solved = OverlayLayout::solveAlignment(
            rects, predictedTops, std::vector<double>(predictedTops.size(), 0), lineStartX, caretTop, lh);
        ASSERT_EQ(solved.has_value(), c.expected.has_value());
        if (solved) {
            EXPECT_EQ(solved->tops, *c.expected);
        }
    }
}

TEST(OverlayLayout, SolveAlignmentNeverFillsLefts)
{
    const std::vector<std::optional<QRectF>> rects {QRectF(200, 100, 8, 30), std::nullopt, QRectF(153, 160, 8, 30),
                                                    QRectF(0, 0, 1, 1) /* beyond the scene's lines: ignored */};
    const auto solved = OverlayLayout::solveAlignment(rects, {0, 30, 60}, {50, 0, 0}, 150, 100, 30);
    ASSERT_TRUE(solved);
    EXPECT_EQ(solved->lefts, (Tops {50, none, 3}));
    EXPECT_EQ(solved->tops, (Tops {0, 30, 60}));

    // A left four line heights off its prediction is no measurement of this text.
    EXPECT_FALSE(OverlayLayout::solveAlignment({QRectF(150 + 50 + 121, 100, 8, 30)}, {0}, {50}, 150, 100, 30));
}

TEST(OverlayLayout, SceneLinesNormaliseBreaksAndTabs)
{
    const std::pair<QString, QStringList> cases[] = {
        {QString(), {QString()}},
        {QStringLiteral("a\r\nb\rc\nd"), {"a", "b", "c", "d"}},
        {QStringLiteral("\tx"), {"    x"}},
        {QStringLiteral("a\n"), {"a", ""}},
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(OverlayLayout::sceneLines(text), lines) << text.toStdString();
}

TEST(OverlayLayout, MakeSceneMeasuresOnce)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(25);
    const QFontMetricsF fm(font);
    const auto scene = OverlayLayout::makeScene(QStringLiteral("Dear e\u0301mile\r\n\tthanks"), ";de", font, 30, 40,
                                                OverlayLayout::colors(false));
    EXPECT_EQ(scene.lines, (QStringList {QStringLiteral("Dear e\u0301mile"), QStringLiteral("    thanks")}));
    EXPECT_EQ(scene.lineTops, (std::vector<double> {0, 30}));
    EXPECT_EQ(scene.lineLefts, (std::vector<double> {40, 0}));
    EXPECT_DOUBLE_EQ(scene.metrics.abbreviationWidth, fm.horizontalAdvance(";de"));
    EXPECT_EQ(scene.metrics.lineWidths.size(), 2u);
    EXPECT_EQ(scene.textTop, ExpansionScene::computeTextTop(font, 30));
    ASSERT_EQ(scene.offsets.size(), 2u);
    ASSERT_EQ(scene.offsets[0].size(), 10u); // the accented letter is one character
    EXPECT_EQ(scene.offsets[0][0], 0);
    EXPECT_DOUBLE_EQ(scene.offsets[0][6], fm.horizontalAdvance(QStringLiteral("Dear e\u0301")));
    EXPECT_EQ(scene.violet, ExpansionScene::violetColor());
    EXPECT_EQ(OverlayLayout::colors(true).violet, ExpansionScene::lightVioletColor());
}
