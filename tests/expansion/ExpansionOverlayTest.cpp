#include "expansion/ExpansionOverlay.h"
#include "EngineRig.h"
#include "expansion/ExpansionAnimations.h"
#include "expansion/ExpansionPipeline.h"
#include "expansion/OverlayLayout.h"
#include "expansion/OverlayPanel.h"
#include "expansion/OverlayView.h"
#include "support/FakeAccessibilityQueries.h"
#include "support/FakeCompositor.h"
#include "support/FakeDesktopSettings.h"
#include "support/FakeKeyPoster.h"
#include "support/FakeWindowFocus.h"
#include "support/ManualScheduler.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

using namespace zv;
using zv::test::FakeAccessibilityQueries;
using zv::test::FakeCompositor;
using zv::test::FakeDesktopSettings;
using zv::test::FakeWindowFocus;
using zv::test::ManualScheduler;

namespace {

const QString abbreviation = QStringLiteral(";kr");
const QString snippet = QStringLiteral("Kind regards,\nAda Lovelace");
// The field once the snippet replaced the abbreviation.
const QString inserted = QStringLiteral("Hello Kind regards,\nAda Lovelace");

// Accessibility work that waits until the test lets it run, as a slow application makes it wait.
struct SlowQueries : FakeAccessibilityQueries
{
    void perform(std::function<void()> job) override
    {
        if (held)
            jobs.push_back(std::move(job));
        else
            job();
    }
    void release()
    {
        auto pending = std::move(jobs);
        jobs.clear();
        for (auto& job : pending)
            job();
    }

    bool held = false;
    std::vector<std::function<void()>> jobs;
};

// "Hello ;kr" with the caret after the abbreviation: it lies at (148, 200, 24, 16) on a line starting at x 100.
struct Desk
{
    Desk()
    {
        queries.text = QStringLiteral("Hello ;kr");
        queries.selection = TextRange {9, 0};
    }

    // Runs what the accessibility answers handed back to the main thread.
    static void settle() { QCoreApplication::sendPostedEvents(); }
    void advance(double seconds)
    {
        scheduler.advance(seconds);
        settle();
    }
    void show(ExpansionEffect effect = ExpansionEffect::Glide, const QString& text = snippet)
    {
        overlay.show(effect, text, abbreviation);
        settle();
    }
    OverlayPanel* panel() const { return overlay.current(); }
    bool overlayVisible() const { return panel() && panel()->view().isVisible(); }

    ManualScheduler scheduler;
    SlowQueries queries;
    FakeCompositor compositor;
    FakeDesktopSettings desktop;
    FakeWindowFocus focus;
    ExpansionOverlay overlay {queries, scheduler, compositor, &desktop, &focus};
};

struct ExpansionOverlayTest : ::testing::Test, Desk
{
};

} // namespace

TEST_F(ExpansionOverlayTest, ShowsASeeThroughWindowAroundTheCaretLine)
{
    show();
    ASSERT_TRUE(overlayVisible());
    const OverlayView& view = panel()->view();
    const auto& metrics = view.scene().metrics;

    // Line height 16: margin max(64, 40), right room max(160, 80); the block starts at the line (100, 200).
    EXPECT_EQ(view.geometry(),
              QRect(100 - 64, 200 - 64, int(std::ceil(metrics.contentWidth())) + 64 + 160, 2 * 16 + 128));
    EXPECT_EQ(view.origin(), QPointF(64, 64));
    EXPECT_EQ(metrics.indent, 48);
    EXPECT_EQ(view.scene().lines, (QStringList {"Kind regards,", "Ada Lovelace"}));
    EXPECT_EQ(view.scene().font.pixelSize(),
              qRound(13.0 * QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72));
    EXPECT_EQ(panel()->caret().startIndex, 6);

    for (const auto flag : {Qt::WindowTransparentForInput, Qt::WindowDoesNotAcceptFocus, Qt::FramelessWindowHint,
                            Qt::WindowStaysOnTopHint, Qt::X11BypassWindowManagerHint})
        EXPECT_TRUE(view.windowFlags().testFlag(flag)) << flag;
    EXPECT_EQ(view.windowType(), Qt::ToolTip);
    EXPECT_TRUE(view.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(view.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_FALSE(view.isActiveWindow());
}

// The input method's caret lies after the abbreviation still in the field: the effect starts where it begins, and
// nothing asks accessibility, whose places are not screen places there.
TEST_F(ExpansionOverlayTest, PlaysAtTheInputMethodsCaretWithoutAskingAccessibility)
{
    const QRectF caret(300, 200, 2, 16);
    overlay.showAtCaret(ExpansionEffect::Glide, snippet, abbreviation, caret);
    settle();
    ASSERT_TRUE(overlayVisible());
    const CaretInfo& at = panel()->caret();
    EXPECT_DOUBLE_EQ(at.start.right(), 300);
    EXPECT_EQ(at.start.top(), 200);
    EXPECT_EQ(at.start.height(), 16);
    EXPECT_GT(at.start.width(), 0);
    EXPECT_EQ(at.lineStartX, at.start.left());
    EXPECT_EQ(panel()->view().scene().metrics.indent, 0);
    advance(0.5);
    EXPECT_TRUE(queries.boundsAsked.isEmpty());
    EXPECT_TRUE(queries.stringsAsked.isEmpty());

    // Without a compositing manager the translucent effects stay out here too.
    compositor.active = false;
    overlay.showAtCaret(ExpansionEffect::Focus, snippet, abbreviation, caret);
    EXPECT_FALSE(panel() && panel()->effect() == ExpansionEffect::Focus);
}

TEST_F(ExpansionOverlayTest, PlaysForTheEffectsDurationThenGoesAway)
{
    const std::pair<ExpansionEffect, double> cases[] = {
        {ExpansionEffect::Glide, 0.8},   {ExpansionEffect::Pop, 0.85},  {ExpansionEffect::Bubble, 0.9},
        {ExpansionEffect::Decode, 0.95}, {ExpansionEffect::Focus, 0.8}, {ExpansionEffect::SlideIn, 0.85},
    };
    for (const auto& [effect, duration] : cases) {
        SCOPED_TRACE(rawValue(effect).toStdString());
        ManualScheduler clock;
        ExpansionOverlay player(queries, clock, compositor, {});
        player.show(effect, snippet, abbreviation);
        settle();
        QPointer<OverlayPanel> played = player.current();
        ASSERT_TRUE(played);

        clock.advance(0.5 * duration);
        EXPECT_NEAR(played->view().progress(), 0.5, OverlayPanel::frameInterval / duration);
        EXPECT_EQ(played->view().opacity(), 1);
        clock.advance(0.94 * duration - clock.elapsed());
        EXPECT_NEAR(played->view().opacity(), OverlayLayout::alpha(played->view().progress()), 1e-12);
        EXPECT_LT(played->view().opacity(), 1);
        EXPECT_TRUE(played->view().isVisible());

        clock.advance(duration + OverlayPanel::frameInterval - clock.elapsed());
        EXPECT_FALSE(played->view().isVisible());
        EXPECT_FALSE(played->isPlaying());
        EXPECT_EQ(player.current(), nullptr);
        EXPECT_EQ(clock.pendingCount(), 0); // no frame clock left running
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(played);
    }
}

TEST_F(ExpansionOverlayTest, OffEndsOnItsFirstFrame)
{
    show(ExpansionEffect::Off);
    ASSERT_TRUE(overlayVisible());
    advance(OverlayPanel::frameInterval);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(ExpansionOverlayTest, ShowsNothingWhenItCannotOrShouldNot)
{
    const struct
    {
        const char* why;
        std::function<void(Desk&)> arrange;
        QString text = snippet;
    } cases[] = {
        {"nothing focused", [](auto& t) { t.queries.hasFocus = false; }},
        {"abbreviation not before the caret", [](auto& t) { t.queries.text = QStringLiteral("Hello xyz"); }},
        {"text selected",
         [](auto& t) {
             t.queries.selection = TextRange {6, 3};
         }},
        {"2001 characters", [](auto&) {}, QString(2001, QLatin1Char('a'))},
        {"21 pieces", [](auto&) {}, QStringLiteral("a\r\n").repeated(10)},
    };
    for (const auto& c : cases) {
        Desk fixture;
        c.arrange(fixture);
        fixture.show(ExpansionEffect::Glide, c.text);
        EXPECT_EQ(fixture.panel(), nullptr) << c.why;
    }
    show(ExpansionEffect::Glide, QString(2000, QLatin1Char('a')));
    EXPECT_TRUE(overlayVisible()) << "2000 characters";
}

// Without a compositing manager nothing is see-through: the window takes the shape of what it draws, so that the
// other application's text around it stays in sight; the effects made of translucency are left out.
TEST_F(ExpansionOverlayTest, WithoutACompositorTheWindowIsShapedLikeItsDrawing)
{
    for (const ExpansionEffect effect : {ExpansionEffect::Pop, ExpansionEffect::Focus}) {
        Desk fixture;
        fixture.compositor.active = false;
        fixture.show(effect);
        EXPECT_EQ(fixture.panel(), nullptr) << rawValue(effect).toStdString();
    }

    compositor.active = false;
    show(ExpansionEffect::Pill);
    ASSERT_TRUE(overlayVisible());
    const OverlayView& view = panel()->view();
    EXPECT_FALSE(view.isSeeThrough());
    EXPECT_FALSE(view.testAttribute(Qt::WA_TranslucentBackground));
    advance(0.3);
    const QRegion shape = view.mask();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_TRUE(view.rect().contains(shape.boundingRect()));
    // Inside the shape what is drawn is opaque enough to show; what is not drawn is outside it.
    const QImage frame = view.renderFrame(1);
    int inside = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const int alpha = qAlpha(frame.pixel(x, y));
            if (alpha == 0)
                EXPECT_FALSE(shape.contains(QPoint(x, y))) << x << "," << y;
            else if (alpha == 255 && shape.contains(QPoint(x, y)))
                ++inside;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_LT(shape.boundingRect().width() * shape.boundingRect().height(), view.width() * view.height())
        << "the margins around the text are no part of the window";
}

TEST_F(ExpansionOverlayTest, ACaretFoundTooLateShowsNothing)
{
    const std::pair<double, bool> cases[] = {{0.1, true}, {0.29, true}, {0.3, false}, {0.31, false}};
    for (const auto& [lookup, shown] : cases) {
        Desk fixture;
        fixture.queries.held = true;
        fixture.show();
        fixture.scheduler.advance(lookup);
        fixture.queries.release();
        settle();
        EXPECT_EQ(fixture.overlayVisible(), shown) << lookup;
    }
}

TEST_F(ExpansionOverlayTest, ANewEffectEndsThePreviousOne)
{
    show();
    QPointer<OverlayPanel> first = panel();
    advance(0.02);
    show(ExpansionEffect::Pop);
    ASSERT_TRUE(panel());
    EXPECT_NE(panel(), first.data());
    EXPECT_EQ(panel()->effect(), ExpansionEffect::Pop);
    EXPECT_FALSE(first && first->view().isVisible());

    // The first one's line checks fall due with nothing left to move; the second one aligns on its own schedule.
    queries.text = inserted;
    const auto asked = queries.stringsAsked.size();
    advance(0.045);
    EXPECT_EQ(queries.stringsAsked.size(), asked);
    advance(0.02);
    EXPECT_TRUE(panel()->isAligned());
}

TEST_F(ExpansionOverlayTest, MovesTheLinesOntoTheLaidOutTextAtTheFirstCheckThatFindsThem)
{
    // The other application spaces its lines 18 apart, not 16 as predicted from the caret.
    const std::pair<double, std::optional<double>> cases[] = {
        {0.0, 0.06}, {0.1, 0.15}, {0.2, 0.30}, {0.31, std::nullopt}};
    for (const auto& [landsAt, alignedAt] : cases) {
        SCOPED_TRACE(landsAt);
        Desk fixture;
        fixture.show();
        ASSERT_TRUE(fixture.panel());
        std::optional<double> aligned;
        while (fixture.scheduler.elapsed() < 0.4 && fixture.panel()) {
            if (fixture.scheduler.elapsed() >= landsAt - 1e-9) {
                fixture.queries.text = inserted;
                fixture.queries.lineHeight = 18;
            }
            fixture.advance(0.01);
            if (!aligned && fixture.panel()->isAligned())
                aligned = fixture.scheduler.elapsed();
        }
        ASSERT_EQ(aligned.has_value(), alignedAt.has_value());
        if (!aligned)
            continue;
        EXPECT_NEAR(*aligned, *alignedAt, 0.011);
        const auto& scene = fixture.panel()->view().scene();
        EXPECT_EQ(scene.lineTops, (std::vector<double> {0, 18}));
        EXPECT_EQ(scene.lineLefts, (std::vector<double> {48, 0}));
    }
}

TEST_F(ExpansionOverlayTest, NoLineCheckAfterTheLinesAreAligned)
{
    show();
    queries.text = inserted; // already pasted when the first check runs
    advance(0.07);
    ASSERT_TRUE(panel()->isAligned());
    const auto asked = queries.stringsAsked.size();
    advance(0.3);
    EXPECT_EQ(queries.stringsAsked.size(), asked);
}

TEST_F(ExpansionOverlayTest, ColoursFollowTheDesktopAppearance)
{
    for (const bool isDark : {false, true}) {
        Desk fixture;
        fixture.desktop.dark = isDark;
        fixture.show();
        ASSERT_TRUE(fixture.panel());
        const auto& scene = fixture.panel()->view().scene();
        const auto expected = OverlayLayout::colors(isDark);
        EXPECT_EQ(scene.violet, expected.violet) << isDark;
        EXPECT_EQ(scene.textColor, expected.text) << isDark;
        EXPECT_EQ(scene.cover, expected.cover) << isDark;
    }
}

TEST(ExpansionOverlay, FontFromTheCaret)
{
    const struct
    {
        std::optional<double> points;
        std::optional<QString> name;
        double lineHeight;
        int pixels;
        QString family; // empty: the desktop's font
    } cases[] = {
        {12, QStringLiteral("DejaVu Sans"), 20, 16, QStringLiteral("DejaVu Sans")},
        {9, QStringLiteral("dejavu serif"), 20, 12, QStringLiteral("dejavu serif")},
        {std::nullopt, QStringLiteral("No Such Font 42"), 30, 25, {}},
        {std::nullopt, std::nullopt, 16, 13, {}},
    };
    const QString desktop = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    for (const auto& c : cases) {
        CaretInfo caret;
        caret.fontSize = c.points;
        caret.fontName = c.name;
        const QFont font = ExpansionOverlay::overlayFont(caret, c.lineHeight, 96);
        EXPECT_EQ(font.pixelSize(), c.pixels) << c.lineHeight;
        EXPECT_EQ(font.family(), c.family.isEmpty() ? desktop : c.family) << c.lineHeight;
    }
}

TEST(ExpansionOverlay, CaretInWindowCoordinates)
{
    const CaretInfo caret {QRectF(200, 100, 20, 30), 150, 12.0, QStringLiteral("Sans"), 7, QRectF(0, 0, 400, 300)};
    const QList<ScreenScale> at2 {{{0, 0, 1600, 1200}, 2}};
    struct Case
    {
        const char* name;
        CaretSpace space;
        std::optional<QRectF> start;
        double lineStartX;
    };
    const Case cases[] = {
        {"as it comes", {}, caret.start, 150},
        {"device pixels, this program at 2×", {QRectF(0, 0, 400, 300), at2}, QRectF(100, 50, 10, 15), 75},
        {"an application scaled 2× itself, this program at 2×", {QRectF(0, 0, 800, 600), at2}, caret.start, 150},
        {"outside the focused window", {QRectF(500, 500, 300, 200), at2}, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto placed = ExpansionOverlay::windowCaret(caret, c.space, c.space.sourceScale(caret.window));
        ASSERT_EQ(placed.has_value(), c.start.has_value());
        if (!placed)
            continue;
        EXPECT_EQ(placed->start, *c.start);
        EXPECT_EQ(placed->lineStartX, c.lineStartX);
        EXPECT_EQ(placed->fontSize, 12.0);
        EXPECT_EQ(placed->startIndex, 7);
    }
}

// An application that scales itself 2× (GTK at GDK_SCALE=2) reports its caret in half the device pixels: the effect
// plays at the caret all the same, and not at all for a caret outside the window typed into.
TEST_F(ExpansionOverlayTest, PlaysAtTheCaretOfAnApplicationThatScalesItself)
{
    queries.window = QRectF(0, 0, 500, 400);
    focus.activeGeometry = QRect(0, 0, 1000, 800);
    show();
    ASSERT_TRUE(overlayVisible());
    EXPECT_EQ(panel()->caret().start, QRectF(2 * 148, 2 * 200, 2 * 24, 2 * 16));
    EXPECT_EQ(panel()->caret().lineStartX, 2 * 100);
    panel()->finish();

    focus.activeGeometry = QRect(1200, 0, 1000, 800);
    show();
    EXPECT_FALSE(overlayVisible());
}

TEST_F(ExpansionOverlayTest, FadesTheWindowAsAWhole)
{
    show(ExpansionEffect::Off);
    ASSERT_TRUE(panel());
    OverlayView& view = panel()->view();
    // Inside the cover of the second line, left of its text; and far outside everything drawn.
    const QPoint covered = (view.origin() + QPointF(-1, 16 + 1)).toPoint();
    const QPoint outside(view.width() - 2, view.height() - 2);
    const std::pair<double, int> cases[] = {{1, 255}, {0.5, 128}, {0, 0}};
    for (const auto& [alpha, expected] : cases) {
        view.setProgress(0.5, alpha);
        const QImage frame = view.renderFrame(1);
        EXPECT_NEAR(qAlpha(frame.pixel(covered)), expected, 1) << alpha;
        EXPECT_EQ(qAlpha(frame.pixel(outside)), 0) << alpha;
    }
}

TEST_F(ExpansionOverlayTest, TheExpansionPipelineStartsItAndPastesWithoutWaiting)
{
    ExpansionPipeline::Ports ports;
    ports.showOverlay = std::bind_front(&ExpansionOverlay::show, &overlay); // as the application wires it
    test::EngineRig engine(scheduler, std::move(ports));
    engine.preferences.setExpansionAnimation(ExpansionEffect::Glide);

    engine.pipeline.performExpansion(test::plainSnippet(abbreviation, snippet + "{cursor}"), abbreviation, {},
                                     ExpansionPipeline::typedAbbreviationDelay);
    settle();
    ASSERT_TRUE(overlayVisible());
    EXPECT_EQ(panel()->effect(), ExpansionEffect::Glide);
    EXPECT_EQ(panel()->text(), snippet);
    EXPECT_EQ(panel()->view().geometry().topLeft(), QPoint(100 - 64, 200 - 64));

    advance(ExpansionPipeline::typedAbbreviationDelay);
    EXPECT_TRUE(engine.poster.posted.contains(test::FakeKeyPoster::paste()));
    EXPECT_TRUE(overlayVisible());
    advance(0.8);
    EXPECT_EQ(panel(), nullptr);
}
