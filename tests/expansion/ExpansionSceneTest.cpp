#include "expansion/ExpansionScene.h"
#include "expansion/ExpansionAnimations.h"
#include "expansion/OverlayLayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace zv;

namespace {

const QPointF origin(60, 60);

QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(25);
    return font;
}

// Line height 30 makes the unit u exactly 1.
ExpansionScene makeScene(const QString& text, bool dark = false, bool withCover = false)
{
    auto colors = OverlayLayout::colors(dark);
    if (!withCover)
        colors.cover.reset();
    return OverlayLayout::makeScene(text, QStringLiteral(";br"), testFont(), 30, 0, colors);
}

QImage blankImage(QSize size = {520, 220})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage render(const ExpansionScene& scene, ExpansionEffect effect, double t)
{
    QImage image = blankImage();
    QPainter painter(&image);
    scene.draw(&painter, effect, t, origin);
    return image;
}

// Draws with a hand-made frame, in scene coordinates.
QImage renderWith(const std::function<void(QPainter&)>& draw)
{
    QImage image = blankImage();
    QPainter painter(&image);
    painter.translate(origin);
    draw(painter);
    return image;
}

QRgb at(const QImage& image, QPointF scenePoint)
{
    const QPointF p = scenePoint + origin;
    return image.pixel(int(std::floor(p.x())), int(std::floor(p.y())));
}

// Pixels with any coverage in a scene rectangle; `keep` picks which of them count.
int countPixels(const QImage& image, QRectF sceneRect, const std::function<bool(QRgb)>& keep)
{
    const QRect r = sceneRect.translated(origin).toAlignedRect().intersected(image.rect());
    int count = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) > 0 && keep(p))
                ++count;
        }
    }
    return count;
}

int ink(const QImage& image, QRectF sceneRect)
{
    return countPixels(image, sceneRect, [](QRgb) { return true; });
}

// A pixel whose colour, taken out of premultiplication, is the accent (text is grey, never tinted).
bool isAccent(QRgb premultiplied, const QColor& accent, int tolerance = 14)
{
    if (qAlpha(premultiplied) < 16)
        return false;
    const QRgb p = qUnpremultiply(premultiplied);
    return std::abs(qRed(p) - accent.red()) <= tolerance && std::abs(qGreen(p) - accent.green()) <= tolerance &&
        std::abs(qBlue(p) - accent.blue()) <= tolerance;
}

bool isGrey(QRgb premultiplied)
{
    const QRgb p = qUnpremultiply(premultiplied);
    return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) <= 3;
}

bool isPremultiplied(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qRed(p) > qAlpha(p) || qGreen(p) > qAlpha(p) || qBlue(p) > qAlpha(p))
                return false;
        }
    }
    return true;
}

const QRectF everywhere(-1000, -1000, 3000, 3000);

} // namespace

TEST(ExpansionScene, OffPaintsCoverAndTextOnly)
{
    const auto scene = makeScene(QStringLiteral("Best regards,\nAda"), false, true);
    const auto image = render(scene, ExpansionEffect::Off, 0.3);
    EXPECT_EQ(countPixels(image, everywhere, [](QRgb p) { return !isGrey(p); }), 0);
    // The cover of line 1 reaches past its text, opaque white; left of it nothing is painted.
    const double coverRight = scene.metrics.lineWidths[1] * 1.12 + 6 - 2;
    EXPECT_EQ(at(image, {coverRight - 1, 45}), qRgba(255, 255, 255, 255));
    EXPECT_EQ(qAlpha(at(image, {-6, 15})), 0);
    EXPECT_GT(countPixels(image, {0, 30, scene.metrics.lineWidths[1], 30}, [](QRgb p) { return qRed(p) < 128; }), 20);
}

TEST(ExpansionScene, NoLinesNoCover)
{
    auto scene = makeScene(QStringLiteral("x"), false, true);
    scene.metrics.lineWidths.clear();
    EXPECT_EQ(ink(renderWith([&](QPainter& p) { scene.drawCover(p); }), everywhere), 0);
}

TEST(ExpansionScene, AccentAppearsWhereTheFramePutsIt)
{
    const QString text = QStringLiteral("Best regards,\nAda");
    const struct
    {
        const char* name;
        ExpansionEffect effect;
        double t;
        std::function<QPointF(const ExpansionScene&, const ExpansionFrame&)> where;
    } cases[] = {
        {"pill stroke", ExpansionEffect::Pill, 0.1, [](auto&, auto& f) { return QPointF(f.pill->rect.x + 1, 13); }},
        {"sweep tint", ExpansionEffect::Sweep, 0.5, [](auto&, auto&) { return QPointF(-2, -3); }},
        {"pop spark", ExpansionEffect::Pop, 0.3, [](auto&, auto& f) { return QPointF(f.sparks[0].x, f.sparks[0].y); }},
        {"bubble fill", ExpansionEffect::Bubble, 0.2,
         [](auto&, auto& f) { return QPointF(f.bubble->cx - f.bubble->rx + 4, f.bubble->cy); }},
        {"burst", ExpansionEffect::Bubble, 0.37,
         [](auto&, auto& f) {
             const auto& s = f.burst->segments[0];
             return QPointF((s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2);
         }},
        {"slide-in glint", ExpansionEffect::SlideIn, 0.1,
         [](auto&, auto& f) { return QPointF(f.glint->x, f.glint->y); }},
        {"unfold veil", ExpansionEffect::Unfold, 0.2,
         [](auto& s, auto&) { return QPointF(s.metrics.contentWidth() + 20, 15); }},
    };
    for (bool dark : {false, true}) {
        const auto scene = makeScene(text, dark);
        const QColor accent = dark ? ExpansionScene::lightVioletColor() : ExpansionScene::violetColor();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            const auto frame = ExpansionAnimations::frame(c.effect, c.t, scene.metrics);
            const auto image = render(scene, c.effect, c.t);
            const QRgb pixel = at(image, c.where(scene, frame));
            EXPECT_TRUE(isAccent(pixel, accent)) << std::hex << pixel;
            EXPECT_TRUE(isPremultiplied(image));
        }
    }
}

TEST(ExpansionScene, SweepTintHasItsOpacity)
{
    const auto scene = makeScene(QStringLiteral("Best regards,"));
    const QRgb p = at(render(scene, ExpansionEffect::Sweep, 0.5), {-2, -3});
    // Violet at 40/255 over nothing, stored premultiplied.
    EXPECT_NEAR(qAlpha(p), 40, 1);
    EXPECT_NEAR(qRed(p), 124 * 40 / 255.0, 1.5);
    EXPECT_NEAR(qGreen(p), 92 * 40 / 255.0, 1.5);
    EXPECT_NEAR(qBlue(p), 40, 1.5);
}

TEST(ExpansionScene, SweepRevealsTextBehindTheBand)
{
    const auto scene = makeScene(QStringLiteral("Best regards,\nAda"));
    const QRectF text(-7, -10, 1000, 100);
    EXPECT_EQ(ink(render(scene, ExpansionEffect::Sweep, 0.1), text), 0); // revealX -30
    const auto revealed = render(scene, ExpansionEffect::Sweep, 0.75);
    EXPECT_GT(countPixels(revealed, {0, 0, scene.metrics.lineWidths[0], 30}, [](QRgb p) { return qAlpha(p) > 200; }),
              50);
}

TEST(ExpansionScene, DecodeDrawsScrambledGlyphsInAccent)
{
    const auto scene = makeScene(QStringLiteral("Best regards, Ada Lovelace"));
    const auto image = render(scene, ExpansionEffect::Decode, 0.3);
    const auto accent = [](QRgb p) { return isAccent(p, ExpansionScene::violetColor(), 40); };
    EXPECT_GT(countPixels(image, {0, 0, 1000, 30}, accent), 10);
    EXPECT_GT(countPixels(image, {0, 0, 1000, 30}, [](QRgb p) { return isGrey(p) && qAlpha(p) > 200; }), 10);
}

TEST(ExpansionScene, LineWithOnlyGhostsDrawsOnlyGhosts)
{
    const auto scene = makeScene(QStringLiteral("Best"));
    ExpansionFrame frame;
    frame.lines = {ExpansionFrame::hiddenLine()};
    frame.lines[0].ghosts = {{0, 1}};
    const auto image = renderWith([&](QPainter& p) { scene.drawText(&p, frame); });
    EXPECT_GT(ink(image, everywhere), 20);
    EXPECT_EQ(countPixels(image, everywhere, [](QRgb p) { return qAlpha(p) > 100 && isGrey(p); }), 0);
}

TEST(ExpansionScene, TypedBudgetCountsTheLineFeed)
{
    const auto scene = makeScene(QStringLiteral("ab\ncd")); // five characters with the line feed
    const auto column = [&](size_t line, size_t k) {
        const auto& o = scene.offsets[line];
        const double right = k + 1 < o.size() ? o[k + 1] : scene.metrics.lineWidths[line];
        return QRectF(o[k] + 2, double(line) * 30, right - o[k] - 4, 30);
    };
    const struct
    {
        double typed;
        bool firstLine, c, d;
    } cases[] = {
        {0.1, false, false, false}, // budget 0
        {0.5, true, false, false}, // budget 2
        {0.6, true, false, false}, // budget 3: the line feed takes the rest
        {0.8, true, true, false}, // budget 4
        {1.0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ExpansionFrame frame;
        frame.lines = {{}, {}};
        frame.typed = c.typed;
        const auto image = renderWith([&](QPainter& p) { scene.drawText(&p, frame); });
        EXPECT_EQ(ink(image, column(0, 1)) > 0, c.firstLine);
        EXPECT_EQ(ink(image, column(1, 0)) > 0, c.c);
        EXPECT_EQ(ink(image, column(1, 1)) > 0, c.d);
    }
}

TEST(ExpansionScene, TextLayerPathFollowsBlurAndScale)
{
    // The offscreen path ignores revealX, which makes the chosen path visible.
    const auto scene = makeScene(QStringLiteral("Best regards,"));
    const struct
    {
        double blur;
        double blockScale;
        bool textShows;
    } cases[] = {{0, 1, false}, {0.05, 1, false}, {0.06, 1, true}, {0, 1.01, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blur << " " << c.blockScale);
        ExpansionFrame frame;
        frame.lines = {{}};
        frame.revealX = -5;
        frame.blur = c.blur;
        frame.blockScale = c.blockScale;
        const auto image = renderWith([&](QPainter& p) { scene.drawTextLayer(p, frame); });
        EXPECT_EQ(ink(image, everywhere) > 0, c.textShows);
    }
}

TEST(ExpansionScene, BlurredTextImageSpreadsTheText)
{
    const auto scene = makeScene(QStringLiteral("Best regards,"));
    ExpansionFrame frame;
    frame.lines = {{}};
    const QRectF rect(-20, -20, scene.metrics.contentWidth() + 40, 70);
    const QImage sharp = scene.blurredTextImage(nullptr, frame, rect, 0);
    const QImage blurred = scene.blurredTextImage(nullptr, frame, rect, 3);
    ASSERT_EQ(sharp.size(), QSize(int(std::ceil(rect.width() * 2)), 140)); // device scale 2 without a painter
    ASSERT_EQ(blurred.size(), sharp.size());

    const auto stats = [](const QImage& image) {
        int covered = 0;
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                covered += qAlpha(image.pixel(x, y)) > 0;
                strongest = std::max(strongest, qAlpha(image.pixel(x, y)));
            }
        }
        return std::pair {covered, strongest};
    };
    const auto [sharpCovered, sharpStrongest] = stats(sharp);
    const auto [blurCovered, blurStrongest] = stats(blurred);
    EXPECT_EQ(sharpStrongest, 255);
    EXPECT_LT(blurStrongest, 200);
    EXPECT_GT(blurCovered, sharpCovered * 3 / 2);
    EXPECT_TRUE(isPremultiplied(blurred));

    // A painter scaled by 4 renders the bitmap at the capped scale 3.
    QImage target = blankImage({8, 8});
    QPainter painter(&target);
    painter.scale(4, 4);
    EXPECT_EQ(scene.blurredTextImage(&painter, frame, rect, 0).size(), QSize(int(std::ceil(rect.width() * 3)), 210));
}

TEST(ExpansionScene, DeviceScaleIsClamped)
{
    EXPECT_EQ(ExpansionScene::deviceScale(nullptr), 2);
    const std::pair<double, double> cases[] = {{4, 3}, {0.5, 1}, {2, 2}, {-2.5, 2.5}};
    for (const auto& [scale, expected] : cases) {
        QImage image = blankImage({4, 4});
        QPainter painter(&image);
        painter.scale(scale, 1);
        EXPECT_DOUBLE_EQ(ExpansionScene::deviceScale(&painter), expected) << scale;
    }
}

TEST(ExpansionScene, PillShape)
{
    const struct
    {
        ExpansionFrame::Pill pill;
        double radius, innerRadius;
    } cases[] = {
        {{{0, 0, 100, 10}, 12, 1, 1, 3}, 5, 3.5},
        {{{0, 0, 100, 40}, 12, 1, 1, 2}, 12, 11},
        {{{0, 0, 4, 40}, 12, 1, 1, 6}, 2, 0},
    };
    for (const auto& c : cases) {
        const auto shape = ExpansionScene::pillShape(c.pill);
        EXPECT_DOUBLE_EQ(shape.radius, c.radius);
        EXPECT_DOUBLE_EQ(shape.innerRadius, c.innerRadius);
        EXPECT_EQ(
            shape.inner,
            QRectF(c.pill.rect.x, c.pill.rect.y, c.pill.rect.width, c.pill.rect.height)
                .adjusted(c.pill.lineWidth / 2, c.pill.lineWidth / 2, -c.pill.lineWidth / 2, -c.pill.lineWidth / 2));
    }
}

TEST(ExpansionScene, AbbreviationColourBlends)
{
    const auto light = makeScene(QStringLiteral("x"), false);
    const auto dark = makeScene(QStringLiteral("x"), true);
    const auto blended = [](QColor a, QColor b, double f) {
        return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * f, a.greenF() + (b.greenF() - a.greenF()) * f,
                                a.blueF() + (b.blueF() - a.blueF()) * f);
    };
    const struct
    {
        const char* name;
        const ExpansionScene& scene;
        double violet, white;
        QColor expected;
    } cases[] = {
        {"unchanged", light, 0, 0, Qt::black},
        {"violet", light, 1, 0, ExpansionScene::violetColor()},
        {"dark text deepens", light, 0, 1, blended(ExpansionScene::violetColor(), Qt::black, 0.55)},
        {"light text whitens", dark, 0, 1, Qt::white},
        {"half way", dark, 1, 0.5, blended(ExpansionScene::lightVioletColor(), Qt::white, 0.5)},
    };
    for (const auto& c : cases) {
        ExpansionFrame::Abbreviation a;
        a.violet = c.violet;
        a.white = c.white;
        const QColor got = c.scene.abbreviationColor(a);
        EXPECT_NEAR(got.redF(), c.expected.redF(), 0.01) << c.name;
        EXPECT_NEAR(got.greenF(), c.expected.greenF(), 0.01) << c.name;
        EXPECT_NEAR(got.blueF(), c.expected.blueF(), 0.01) << c.name;
    }
}

TEST(ExpansionScene, ComputeTextTop)
{
    const QFont font = testFont();
    const QFontMetricsF fm(font);
    const double h = fm.ascent() + fm.descent();
    // Up to 1.25 times the glyph height: the baseline on a whole pixel; taller: the glyphs centred.
    EXPECT_DOUBLE_EQ(ExpansionScene::computeTextTop(font, 1.25 * h), std::round(1.25 * h - fm.descent()) - fm.ascent());
    EXPECT_DOUBLE_EQ(ExpansionScene::computeTextTop(font, 2 * h), h / 2);
}

TEST(ExpansionScene, CaretPointFollowsTheTypedText)
{
    const auto scene = OverlayLayout::makeScene(QStringLiteral("abcd\nef"), QString(), testFont(), 30, 40,
                                                OverlayLayout::colors(false));
    const QFontMetricsF fm(testFont());
    EXPECT_EQ(scene.caretPoint(ExpansionEffect::Glide, 0.5), QPointF(fm.horizontalAdvance("ef"), 30));
    // typed 0.5 of seven characters shows three: "abc" on the first line, after the indent.
    const double p = 0.05 + 0.5 * 0.8; // smoothstep is 0.5 at its middle
    EXPECT_EQ(scene.caretPoint(ExpansionEffect::Typewriter, p), QPointF(fm.horizontalAdvance("abc") + 40, 0));
    const auto oneLine =
        OverlayLayout::makeScene(QStringLiteral("abcd"), QString(), testFont(), 30, 40, OverlayLayout::colors(false));
    EXPECT_EQ(oneLine.caretPoint(ExpansionEffect::Off, 0), QPointF(fm.horizontalAdvance("abcd") + 40, 0));
}

TEST(ExpansionScene, WithLinePositionsReplacesKnownEntries)
{
    const auto scene = makeScene(QStringLiteral("a\nb\nc"));
    const auto moved = scene.withLinePositions({std::nullopt, 33, 64, 99}, {5});
    EXPECT_EQ(moved.lineTops, (std::vector<double> {0, 33, 64}));
    EXPECT_EQ(moved.lineLefts, (std::vector<double> {5, 0, 0}));
    EXPECT_EQ(scene.lineTops, (std::vector<double> {0, 30, 60}));
}
