#include "panels/SearchPanelPlacement.h"

#include <gtest/gtest.h>

using namespace zv;
using SearchPanelPlacement::Screen;

namespace {

// y-up coordinates: the main screen's bar takes its top 25 points.
const Screen mainScreen {{0, 0, 1920, 1080}, {0, 0, 1920, 1055}};
const Screen rightScreen {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1000}};
const Screen smallScreen {{0, 0, 800, 600}, {0, 0, 800, 600}};
const Screen tinyScreen {{0, 0, 400, 300}, {0, 0, 400, 300}};
const QSizeF searchPanel {520, 360};

QRectF caret(double x, double y)
{
    return {x, y, 2, 18};
}

} // namespace

TEST(SearchPanelPlacement, PlacesBelowAboveAndInsideTheVisibleFrame)
{
    struct Case
    {
        const char* name;
        QList<Screen> screens;
        QRectF anchor;
        QPointF expected;
    };
    const Case cases[] = {
        {"middle: left edge at the caret, top edge 8 below it", {mainScreen}, caret(800, 500), {800, 132}},
        {"near the bottom with room above: bottom edge 8 above the caret", {mainScreen}, caret(800, 100), {800, 126}},
        {"near the bottom without room above: pushed up to 8 above the bottom",
         {smallScreen},
         caret(100, 300),
         {100, 8}},
        {"right edge: 8 left of the visible frame's right edge", {mainScreen}, caret(1800, 500), {1392, 132}},
        {"second screen: within its own visible frame", {mainScreen, rightScreen}, caret(3100, 40), {2672, 66}},
        {"outside every screen: the nearest one", {mainScreen, rightScreen}, caret(5000, 500), {2672, 132}},
        {"no screens: the fixed bounds", {}, caret(1400, 500), {912, 132}},
        {"a screen smaller than the panel: the upper limits win", {tinyScreen}, caret(100, 200), {-128, -68}},
        {"mouse fallback: 40 left of the pointer, top edge 16 below it",
         {mainScreen},
         SearchPanelPlacement::mouseAnchor({500, 600}),
         {460, 224}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchPanelPlacement::origin(c.screens, searchPanel, c.anchor), c.expected);
    }
}

TEST(SearchPanelPlacement, ChoosesTheScreenThatHoldsThePointElseTheNearest)
{
    const Screen left {{0, 0, 1000, 1000}, {0, 0, 1000, 1000}};
    const Screen right {{2000, 0, 1000, 1000}, {2000, 0, 1000, 1000}};
    struct Case
    {
        const char* name;
        QPointF point;
        std::optional<Screen> expected;
    };
    const Case cases[] = {
        {"inside", {2500, 10}, right},
        {"a minimum edge belongs to the screen", {2000, 0}, right},
        {"a maximum edge does not", {1000, 500}, left},
        {"equally near: the one listed first", {1500, 500}, left},
        {"nearer by both axes", {3100, 1100}, right},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SearchPanelPlacement::screen({left, right}, c.point), c.expected);
    }
    EXPECT_EQ(SearchPanelPlacement::screen({}, {0, 0}), std::nullopt);
}

TEST(SearchPanelPlacement, FlipsBetweenWindowSystemAndPlacementCoordinates)
{
    const QRectF windowSystem {10, 20, 30, 40}; // top-left origin, y down
    const QRectF placement = SearchPanelPlacement::flipped(windowSystem, 1080);
    EXPECT_EQ(placement, QRectF(10, 1020, 30, 40));
    EXPECT_EQ(SearchPanelPlacement::flipped(placement, 1080), windowSystem);
}
