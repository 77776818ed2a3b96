#include "PageFixture.h"
#include "settings/AnimationPreviewView.h"

#include <QImage>

#include <memory>

using namespace zv;
using Phase = AnimationPreviewView::Phase;
using Stage = AnimationPreviewView::Phase::Stage;

namespace {

class AnimationPreviewTest : public test::PageFixture
{
protected:
    AnimationPreviewTest()
    {
        view->update(ExpansionEffect::Glide, QStringLiteral(";sig"), 0);
        shown(view.get(), {480, AnimationPreviewView::preferredHeight});
    }

    std::unique_ptr<AnimationPreviewView> view = std::make_unique<AnimationPreviewView>(scheduler);
};

} // namespace

// ";sig" with Glide: 4 × 0.13 + 0.5 + 0.3 + 0.8 + 1.8 = 3.92 seconds a run.
TEST_F(AnimationPreviewTest, LoopTimingOnTheClock)
{
    struct Case
    {
        double at;
        ExpansionEffect effect;
        Phase phase;
    } cases[] = {
        {0.2, ExpansionEffect::Glide, {Stage::Typing, 0, 0, true}},
        {0.49, ExpansionEffect::Glide, {Stage::Typing, 0, 0, true}},
        {0.51, ExpansionEffect::Glide, {Stage::Typing, 1, 0, true}},
        {0.7, ExpansionEffect::Glide, {Stage::Typing, 2, 0, true}},
        {0.9, ExpansionEffect::Glide, {Stage::Typing, 4, 0, true}},
        {1.3, ExpansionEffect::Glide, {Stage::Typing, 4, 0, true}},
        // The caret comes back only in the last 15 percent of an effect.
        {1.72, ExpansionEffect::Glide, {Stage::Effect, 0, 0.5, false}},
        {2.08, ExpansionEffect::Glide, {Stage::Effect, 0, 0.95, true}},
        {2.2, ExpansionEffect::Glide, {Stage::Rest, 4, 1, true}},
        {3.9, ExpansionEffect::Glide, {Stage::Rest, 4, 1, true}},
        {3.92 + 0.7, ExpansionEffect::Glide, {Stage::Typing, 2, 0, true}},
        // The Typewriter's caret follows the text all along.
        {1.32 + 0.45, ExpansionEffect::Typewriter, {Stage::Effect, 0, 0.5, true}},
        // Without an effect the finished text follows the typing at once and stays 1.8 s.
        {1.4, ExpansionEffect::Off, {Stage::Rest, 4, 1, true}},
        {3.1, ExpansionEffect::Off, {Stage::Rest, 4, 1, true}},
        {3.12 + 0.2, ExpansionEffect::Off, {Stage::Typing, 0, 0, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "t " << c.at << " " << rawValue(c.effect).toStdString());
        view->update(c.effect, QStringLiteral(";sig"), 0);
        view->update(c.effect, QStringLiteral(";sig"), 1); // restarts at the clock's now
        scheduler.advance(c.at);
        const Phase phase = view->phase();
        EXPECT_EQ(phase.stage, c.phase.stage);
        EXPECT_EQ(phase.typed, c.phase.typed);
        EXPECT_NEAR(phase.progress, c.phase.progress, 1e-9);
        EXPECT_EQ(phase.caret, c.phase.caret);
    }
}

TEST_F(AnimationPreviewTest, LoopLengthFollowsTheAbbreviationAndTheEffect)
{
    struct Case
    {
        int characters;
        ExpansionEffect effect;
        double length;
    } cases[] = {
        {4, ExpansionEffect::Glide, 3.92},
        {4, ExpansionEffect::Off, 3.12},
        {3, ExpansionEffect::Decode, 3 * 0.13 + 0.8 + 0.95 + 1.8},
        {5, ExpansionEffect::Bubble, 5 * 0.13 + 0.8 + 0.9 + 1.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.effect).toStdString());
        EXPECT_NEAR(AnimationPreviewView::loopLength(c.characters, c.effect), c.length, 1e-9);
    }
}

// With nothing to type the caret blinks twice a second until the effect.
TEST(AnimationPreviewPhase, CaretBlinksWhileNothingIsTyped)
{
    for (const auto& [t, shown] : {std::pair {0.2, true}, {0.6, false}, {0.75, false}}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(AnimationPreviewView::phaseAt(t, 0, ExpansionEffect::Pill).caret, shown);
    }
}

TEST_F(AnimationPreviewTest, OnlyAChangedInputRestartsTheLoop)
{
    struct Case
    {
        const char* name;
        ExpansionEffect effect;
        QString abbreviation;
        int replay;
        bool restarts;
    } cases[] = {
        {"same again", ExpansionEffect::Glide, QStringLiteral(";sig"), 0, false},
        {"replay raised", ExpansionEffect::Glide, QStringLiteral(";sig"), 1, true},
        {"replay raised again", ExpansionEffect::Glide, QStringLiteral(";sig"), 2, true},
        {"other effect", ExpansionEffect::Pop, QStringLiteral(";sig"), 2, true},
        {"other abbreviation", ExpansionEffect::Pop, QStringLiteral("!sig"), 2, true},
    };
    double sinceRestart = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scheduler.advance(0.25);
        sinceRestart = c.restarts ? 0 : sinceRestart + 0.25;
        view->update(c.effect, c.abbreviation, c.replay);
        EXPECT_NEAR(view->loopTime(), sinceRestart, 1e-9);
    }
}

// A hidden settings window keeps its pages: the preview must not keep waking the program, and shows the loop
// from its beginning when it is seen again.
TEST_F(AnimationPreviewTest, RunsItsFrameTimerOnlyWhileVisible)
{
    view.reset();
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    auto* preview = new AnimationPreviewView(scheduler, &window);
    struct Step
    {
        const char* name;
        std::function<void()> act;
        bool running;
    } steps[] = {
        {"made", [] {}, false},
        {"window shown", [&] { window.show(); }, true},
        {"window hidden", [&] { window.hide(); }, false},
        {"window shown again", [&] { window.show(); }, true},
        {"preview hidden in its window", [&] { preview->hide(); }, false},
        {"preview shown again", [&] { preview->show(); }, true},
        {"window minimised", [&] { window.showMinimized(); }, false},
        {"window restored", [&] { window.showNormal(); }, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        scheduler.advance(1.7);
        step.act();
        EXPECT_EQ(preview->isRunning(), step.running);
        EXPECT_EQ(scheduler.pendingCount(), step.running ? 1 : 0);
        if (step.running) {
            EXPECT_EQ(preview->loopTime(), 0); // from the typing of the first character
        }
    }
}

// The example's second line ("Your Name") is drawn only once the effect has replaced the abbreviation.
TEST_F(AnimationPreviewTest, DrawsTheExampleOnlyAfterTheTyping)
{
    auto inkOnSecondLine = [&] {
        const QImage image = view->grab().toImage();
        const QRgb surface = image.pixel(60, 195);
        int ink = 0;
        for (int y = 184; y < 202; ++y)
            for (int x = 50; x < 200; ++x)
                ink += image.pixel(x, y) != surface;
        return ink;
    };
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        view->update(ExpansionEffect::Off, QStringLiteral(";sig"), dark ? 11 : 10);
        scheduler.advance(0.9);
        EXPECT_EQ(inkOnSecondLine(), 0);
        scheduler.advance(1.0);
        EXPECT_GT(inkOnSecondLine(), 20);
    }
}
