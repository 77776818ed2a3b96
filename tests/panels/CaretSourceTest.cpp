#include "expansion/CaretSource.h"
#include "panels/PanelAnchor.h"
#include "panels/PanelPresenter.h"
#include "support/FakeAccessibilityQueries.h"
#include "support/FakeInputMethodEngine.h"
#include "support/ManualScheduler.h"
#include "uikit/FloatingPanel.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace zv;
using Kind = CaretSource::Kind;
using zv::test::FakeAccessibilityQueries;
using zv::test::FakeInputMethodEngine;
using zv::test::ManualScheduler;

namespace {

// Counts the accessibility questions: on Wayland their answers are relative to a window nobody can locate.
struct CountingQueries : FakeAccessibilityQueries
{
    AccessibleElementRef focusedElement() override
    {
        ++asked;
        return FakeAccessibilityQueries::focusedElement();
    }
    int asked = 0;
};

struct Rig
{
    Rig()
    {
        engine.start([](const InputMethodEvent&) { return false; });
        engine.currentField.caret = QRect(100, 100, 2, 18);
    }

    QPoint openedAt(Kind kind)
    {
        PanelPresenter presenter(panel, scheduler, CaretSource(kind, &queries, &engine));
        presenter.open();
        scheduler.advance(PanelPresenter::caretWait);
        QCoreApplication::processEvents();
        return panel.pos();
    }

    ManualScheduler scheduler;
    CountingQueries queries;
    FakeInputMethodEngine engine;
    FloatingPanel panel {QSize(520, 360), nullptr};
};

QRect availableArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

} // namespace

TEST(CaretSource, TakesTheInputMethodsCaretOnlyWhereAWindowCanBePutThere)
{
    struct Case
    {
        const char* name;
        bool wayland;
        bool placesWindows;
        bool inputMethod;
        Kind kind;
    };
    const Case cases[] = {
        {"X11 session", false, true, true, Kind::Accessibility},
        {"X11 session without the engine", false, true, false, Kind::Accessibility},
        {"Wayland session, program on XWayland", true, true, true, Kind::InputMethod},
        {"Wayland session, program a Wayland client", true, false, true, Kind::Centred},
        {"Wayland session without the engine", true, true, false, Kind::Centred},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaretSource::kindFor(c.wayland, c.placesWindows, c.inputMethod), c.kind);
    }
}

TEST(CaretSource, GivesTheCaretTheFieldToldOnlyWhenItIsARealOne)
{
    FakeInputMethodEngine engine;
    const CaretSource source(Kind::InputMethod, nullptr, &engine);
    engine.currentField.caret = QRect(300, 200, 2, 18);
    EXPECT_EQ(source.inputMethodCaret(), std::nullopt) << "the engine does not run";

    engine.start([](const InputMethodEvent&) { return false; });
    EXPECT_EQ(source.inputMethodCaret(), QRectF(300, 200, 2, 18));
    engine.currentField.caret = QRect(0, 0, 0, 0);
    EXPECT_EQ(source.inputMethodCaret(), std::nullopt) << "a toolkit that does not know its caret";
    engine.currentField.caret.reset();
    EXPECT_EQ(source.inputMethodCaret(), std::nullopt);
    engine.currentField.caret = QRect(300, 200, 2, 18);
    EXPECT_EQ(CaretSource(Kind::Centred, nullptr, &engine).inputMethodCaret(), std::nullopt);
}

TEST(PanelPresenter, OpensBelowTheInputMethodsCaretWithoutAskingAccessibility)
{
    Rig rig;
    EXPECT_EQ(rig.openedAt(Kind::InputMethod), QPoint(100, 100 + 18 + 8));
    EXPECT_TRUE(rig.panel.isVisible());
    EXPECT_EQ(rig.queries.asked, 0);
}

TEST(PanelPresenter, OpensInTheMiddleOfTheScreenWhereNoWindowCanBePlaced)
{
    Rig rig;
    const QRect area = availableArea();
    EXPECT_EQ(rig.openedAt(Kind::Centred),
              QPoint(area.x() + (area.width() - 520) / 2, area.y() + (area.height() - 360) / 2));
    EXPECT_EQ(rig.queries.asked, 0);
    // Where sway puts a floating window of that size on a 1280 × 800 output.
    EXPECT_EQ(PanelAnchor::centred(QRect(0, 0, 1280, 800), QSize(520, 360)), QPoint(380, 220));
}

TEST(PanelPresenter, StillAsksAccessibilityInAnX11Session)
{
    Rig rig;
    rig.openedAt(Kind::Accessibility);
    EXPECT_GT(rig.queries.asked, 0);
}
