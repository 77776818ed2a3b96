#include "expansion/CaretSpace.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

// mousepad's window away from the top left: its inside at (1224, 676), 1000 × 700 device pixels. At GDK_SCALE=2 GTK
// reports its frame (the window manager's border of 4 and title of 24 device pixels counted in) in logical pixels.
const QRectF mousepad(1224, 676, 1000, 700);
const QRectF gtkAt2(610, 324, 504, 364);
// Its caret 300 × 200 device pixels into the window, 34 high.
const QRectF gtkCaretAt2(762, 438, 0, 17);
const QRectF deviceCaret(1524, 876, 0, 34);

const ScreenScale wideAt1 {{0, 0, 2560, 1600}, 1};
const ScreenScale wideAt2 {{0, 0, 2560, 1600}, 2};

} // namespace

// Which pixels an application reports in shows in how it reports its focused window beside the window's geometry:
// GTK and Qt 6 scale themselves and answer in their logical pixels, other toolkits in device pixels at any scale. The
// caret then lands in this program's logical pixels on the screen that holds it, and a caret outside the focused window
// (an element of another window, a toolkit that answers wrongly) is no caret.
TEST(CaretSpace, TakesEachApplicationsCaretToThisProgramsLogicalPixels)
{
    struct Case
    {
        const char* name;
        std::optional<QRectF> focusedWindow;
        QList<ScreenScale> screens;
        std::optional<QRectF> reportedWindow;
        QRectF reported;
        double scale;
        std::optional<QRectF> placed;
    };
    const Case cases[] = {
        {"GTK at 2×, this program at 2×", mousepad, {wideAt2}, gtkAt2, gtkCaretAt2, 2, QRectF(762, 438, 0, 17)},
        {"GTK at 2×, this program at 1×", mousepad, {wideAt1}, gtkAt2, gtkCaretAt2, 2, deviceCaret},
        {"a toolkit scaled 2× that reports device pixels",
         mousepad,
         {wideAt2},
         mousepad,
         deviceCaret,
         1,
         QRectF(762, 438, 0, 17)},
        {"GTK at 1×", mousepad, {wideAt1}, mousepad.adjusted(-4, -24, 4, 4), deviceCaret, 1, deviceCaret},
        // Qt reports its window without the frame: the field's own rectangle.
        {"Qt 6 at 2×, in its logical pixels",
         QRectF(240, 200, 1200, 500),
         {wideAt2},
         QRectF(120, 100, 600, 250),
         QRectF(144, 101, 0, 14),
         2,
         QRectF(144, 101, 0, 14)},
        {"Qt at 1× beside them, this program at 2×",
         QRectF(1500, 150, 900, 500),
         {wideAt2},
         QRectF(1500, 150, 900, 500),
         QRectF(1544, 151, 0, 28),
         1,
         QRectF(772, 75.5, 0, 14)},
        {"no window reported: as it comes, checked",
         mousepad,
         {wideAt2},
         std::nullopt,
         deviceCaret,
         1,
         QRectF(762, 438, 0, 17)},
        {"a window no whole number apart: as it comes",
         mousepad,
         {wideAt1},
         QRectF(0, 0, 666, 500),
         deviceCaret,
         1,
         deviceCaret},
        {"half the caret's position lies outside the window",
         mousepad,
         {wideAt2},
         mousepad,
         gtkCaretAt2,
         1,
         std::nullopt},
        {"no focused window known: as it comes, unchecked",
         std::nullopt,
         {wideAt2},
         gtkAt2,
         gtkCaretAt2,
         1,
         QRectF(381, 219, 0, 8.5)},
        {"a second screen at 2× right of one at 1×: scaled from its own corner",
         QRectF(2000, 100, 1000, 700),
         {{{0, 0, 1920, 1080}, 1}, {{1920, 0, 2560, 1600}, 2}},
         QRectF(998, 38, 504, 364),
         QRectF(1100, 150, 0, 17),
         2,
         QRectF(1920 + (2200 - 1920) / 2.0, 150, 0, 17)},
        {"on no screen: taken as on the primary one",
         QRectF(5000, 0, 400, 300),
         {wideAt2},
         std::nullopt,
         QRectF(5100, 100, 0, 20),
         1,
         QRectF(2550, 50, 0, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CaretSpace space(c.focusedWindow, c.screens);
        const double scale = space.sourceScale(c.reportedWindow);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(space.toDesktop(c.reported, scale), c.placed);
    }
}

TEST(CaretSpace, WithoutScreensOrWindowTakesRectanglesAsTheyCome)
{
    const CaretSpace space;
    EXPECT_EQ(space.sourceScale(gtkAt2), 1);
    EXPECT_EQ(space.toDesktop(gtkCaretAt2, 1), gtkCaretAt2);
    EXPECT_EQ(space.pointToDesktop(QPointF(10, 20), 2), QPointF(20, 40));
}
