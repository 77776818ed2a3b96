#include "search/SearchPanel.h"

#include "expansion/EngineDoubles.h"
#include "panels/PanelAnchor.h"
#include "panels/PanelPresenter.h"
#include "search/SearchView.h"
#include "support/Child.h"
#include "support/FakeAccessibilityQueries.h"
#include "support/FakeSound.h"
#include "support/FakeWindowFocus.h"
#include "support/ManualScheduler.h"
#include "uikit/PanelRowDelegate.h"
#include "uikit/UXTheme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "uikit/UXLabel.h"

using namespace zv;
using namespace zv::test;
using SearchPanelPlacement::Screen;

namespace {

Snippet snippet(const QString& id, const QString& name, const QString& abbreviation, const QString& text)
{
    Snippet s;
    s.id = id;
    s.name = name;
    s.abbreviation = abbreviation;
    s.text = text;
    return s;
}

// y-down desktop coordinates: a 1920 × 1080 screen with a 25-point bar at the top, a second one to its right.
const Screen leftScreen {{0, 0, 1920, 1080}, {0, 25, 1920, 1055}};
const Screen rightScreen {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1000}};
const QSize panelSize {520, 360};

} // namespace

TEST(PanelAnchor, PlacesThePanelInDesktopCoordinates)
{
    struct Case
    {
        const char* name;
        QList<Screen> screens;
        std::optional<QRectF> caret;
        QPointF mouse;
        QPoint topLeft;
    };
    const Case cases[] = {
        {"middle: left edge at the caret, top 8 below it", {leftScreen}, QRectF(600, 400, 2, 18), {}, {600, 426}},
        {"near the bottom with room above: bottom 8 above the caret",
         {leftScreen},
         QRectF(600, 900, 2, 18),
         {},
         {600, 900 - 8 - 360}},
        {"near the bottom without room above: pushed up to 8 above the bottom",
         {{{0, 0, 800, 500}, {0, 0, 800, 500}}},
         QRectF(100, 300, 2, 18),
         {},
         {100, 500 - 8 - 360}},
        {"right edge: ends 8 left of the visible frame",
         {leftScreen},
         QRectF(1800, 400, 2, 18),
         {},
         {1920 - 8 - 520, 426}},
        {"second screen: within its frame",
         {leftScreen, rightScreen},
         QRectF(3100, 950, 2, 18),
         {},
         {3200 - 8 - 520, 950 - 8 - 360}},
        {"outside every screen: the nearest one",
         {leftScreen, rightScreen},
         QRectF(3500, 400, 2, 18),
         {},
         {3200 - 8 - 520, 426}},
        {"no caret: 40 left of the pointer and 16 below it", {leftScreen}, std::nullopt, {700, 300}, {660, 316}},
        {"no screens: the fallback bounds", {}, std::nullopt, {700, 300}, {660, 316}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PanelAnchor::topLeft(c.screens, panelSize, c.caret, c.mouse), c.topLeft);
    }
}

namespace {

struct SearchPanelRig
{
    SearchPanelRig()
    {
        library.list = {snippet("B", "Bravo", ";b", "line one\nline two"), snippet("A", "", ";a", "alpha text"),
                        snippet("C", "Charlie", "", "charlie text")};
        ++library.changes;
        QObject::connect(&panel, &SearchPanel::snippetChosen, &panel, [this](const Snippet& s) {
            // The keyboard is already back with the other window when the insertion starts.
            activatedBeforeInsert = !focus.activated.empty();
            inserted << s.id;
        });
    }
    FakeSnippetSource library;
    FakeSound sound;
    ManualScheduler scheduler;
    FakeWindowFocus focus;
    SearchPanel panel {{library, sound, scheduler, nullptr, &focus}};
    QStringList inserted;
    bool activatedBeforeInsert = false;

    SearchView& view() { return panel.view(); }
    void key(Qt::Key key) { QTest::keyClick(view().field(), key); }
    void type(const QString& text)
    {
        view().field()->setText(text);
        Q_EMIT view().field()->textEdited(text);
    }
    int rows() const { return panel.findChild<QListView*>()->model()->rowCount(); }
    QString currentTitle() { return view().list()->currentIndex().data(Qt::DisplayRole).toString(); }
    // The list of results is in sight, not the message that stands in its place.
    bool showsList() { return child(view(), "resultList")->isVisibleTo(&view()); }
};

} // namespace

TEST(SearchView, RowsShowTheNameOrAbbreviationAndTheTextOnOneLine)
{
    EXPECT_EQ(SearchView::titleOf(snippet("1", "Greeting", ";g", "")), "Greeting");
    EXPECT_EQ(SearchView::titleOf(snippet("1", "", ";g", "")), ";g");
    EXPECT_EQ(SearchView::previewOf(snippet("1", "", "", "one\ntwo\n\nthree")), "one two  three");
}

TEST(SearchView, ShowsTheResultsOrWhyThereAreNone)
{
    SearchPanelRig rig;
    rig.panel.showPanel();
    EXPECT_TRUE(rig.showsList());
    EXPECT_EQ(rig.rows(), 3);
    EXPECT_EQ(rig.currentTitle(), ";a") << "the nameless snippet sorts first and is selected";

    rig.type("zzz");
    EXPECT_FALSE(rig.showsList());
    EXPECT_EQ(rig.view().message()->text(), SearchView::noMatchesText());

    rig.library.list.clear();
    ++rig.library.changes;
    rig.type("");
    EXPECT_EQ(rig.view().message()->text(), SearchView::emptyLibraryText());
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.sound.played.size(), 1) << "nothing to insert: the alert";
    EXPECT_TRUE(rig.inserted.isEmpty());
}

TEST(SearchView, OnlyRowsWithAnAbbreviationHaveATag)
{
    SearchPanelRig rig;
    rig.panel.showPanel();
    QAbstractItemModel* rows = rig.view().list()->model();
    QStringList tags;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QVariant tag = rows->index(row, 0).data(PanelRowDelegate::TagRole);
        tags << (tag.isValid() ? tag.toString() : QStringLiteral("<none>"));
    }
    EXPECT_EQ(tags, (QStringList {";a", ";b", "<none>"}));
}

TEST(SearchView, ArrowsMoveTheSelectionAndReturnInsertsIt)
{
    SearchPanelRig rig;
    rig.panel.showPanel();
    ASSERT_TRUE(rig.panel.isVisible());
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    rig.key(Qt::Key_Down);
    EXPECT_EQ(rig.currentTitle(), "Charlie") << "stays on the last row";
    EXPECT_TRUE(rig.view().field()->text().isEmpty()) << "the field never sees the arrows";
    rig.key(Qt::Key_Up);
    rig.key(Qt::Key_Return);
    EXPECT_EQ(rig.inserted, QStringList {"B"});
    EXPECT_FALSE(rig.panel.isVisible());
    EXPECT_TRUE(rig.activatedBeforeInsert);
    EXPECT_EQ(rig.focus.activated, std::vector<WindowFocus::WindowId> {0x2a00005});
}

// A library changed while the panel is open: the rows are ranked again, the selected snippet stays selected,
// and Return inserts the row shown selected.
TEST(SearchView, ALibraryChangeWhileOpenRanksAgainAndKeepsTheSelection)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<Snippet>&)> change;
        int rows;
        QString selected;
        QString inserted;
    } cases[] = {
        {"a snippet added above the selected one",
         [](std::vector<Snippet>& list) { list.push_back(snippet("D", "Able", "", "able text")); }, 4, "Bravo", "B"},
        {"the selected snippet deleted",
         [](std::vector<Snippet>& list) { std::erase_if(list, [](const Snippet& s) { return s.id == "B"; }); }, 2, ";a",
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchPanelRig rig;
        rig.panel.showPanel();
        rig.key(Qt::Key_Down);
        ASSERT_EQ(rig.currentTitle(), "Bravo");
        c.change(rig.library.list);
        ++rig.library.changes;
        rig.panel.model().libraryChanged();
        EXPECT_EQ(rig.rows(), c.rows);
        EXPECT_EQ(rig.currentTitle(), c.selected);
        rig.key(Qt::Key_Return);
        EXPECT_EQ(rig.inserted, QStringList {c.inserted});
    }
}

TEST(SearchView, DoubleClickInsertsThatRowWhateverIsSelected)
{
    SearchPanelRig rig;
    rig.panel.showPanel();
    QListView* list = rig.view().list();
    const QModelIndex third = list->model()->index(2, 0);
    Q_EMIT list->doubleClicked(third);
    EXPECT_EQ(rig.inserted, QStringList {"C"});
}

TEST(SearchPanel, EscapeHidesAndTheNextShowingStartsAfresh)
{
    SearchPanelRig rig;
    rig.panel.showPanel();
    rig.type("char");
    rig.key(Qt::Key_Escape);
    EXPECT_FALSE(rig.panel.isVisible());
    EXPECT_EQ(rig.panel.model().query(), "char") << "hiding keeps the query";
    EXPECT_EQ(rig.focus.activated.size(), 1u) << "the keyboard goes back";

    rig.panel.toggle();
    EXPECT_TRUE(rig.panel.isVisible());
    EXPECT_EQ(rig.view().field()->text(), "");
    EXPECT_EQ(rig.panel.model().selection(), "A");
    rig.panel.toggle();
    EXPECT_FALSE(rig.panel.isVisible());
}

TEST(SearchPanel, OpensBelowTheCaretOrAtTheMouseWhenTheCaretTakesTooLong)
{
    SearchPanelRig rig;
    FakeAccessibilityQueries queries;
    queries.text = QStringLiteral("hello");
    queries.selection = TextRange {2, 0};
    SearchPanel panel {{rig.library, rig.sound, rig.scheduler, &queries, &rig.focus}};
    panel.showPanel();
    EXPECT_FALSE(panel.isVisible()) << "the caret's answer comes back through the event loop";
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(100 + 2 * 8, 200 + 16 + 8));
    EXPECT_TRUE(panel.view().field()->hasFocus());

    // A slow application (or a busy machine): the wait runs out and the panel opens at the mouse, taking the
    // typing at once; the late caret moves it below the caret.
    panel.dismiss();
    queries.deferJobs = true;
    panel.showPanel();
    EXPECT_FALSE(panel.isVisible());
    rig.scheduler.advance(PanelPresenter::caretWait);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_NE(panel.pos(), QPoint(100 + 2 * 8, 200 + 16 + 8));
    EXPECT_EQ(panel.focusWidget(), panel.view().field());
    const auto answer = [&] {
        for (auto& job : std::exchange(queries.deferred, {}))
            job();
        QCoreApplication::processEvents();
    };
    answer();
    EXPECT_EQ(panel.pos(), QPoint(100 + 2 * 8, 200 + 16 + 8));

    // A panel closed before its late caret came stays closed; an answer for an earlier showing moves nothing.
    struct Late
    {
        const char* name;
        std::function<void()> between;
    };
    const Late cases[] = {
        {"dismissed", [&] { panel.dismiss(); }},
        {"opened again",
         [&] {
             panel.dismiss();
             panel.showPanel();
             rig.scheduler.advance(PanelPresenter::caretWait);
         }},
    };
    for (const Late& c : cases) {
        SCOPED_TRACE(c.name);
        panel.dismiss();
        panel.showPanel();
        rig.scheduler.advance(PanelPresenter::caretWait);
        auto stale = std::exchange(queries.deferred, {});
        c.between();
        const QPoint before = panel.pos();
        const bool visible = panel.isVisible();
        for (auto& job : stale)
            job();
        QCoreApplication::processEvents();
        EXPECT_EQ(panel.pos(), before);
        EXPECT_EQ(panel.isVisible(), visible);
    }
}

// A GTK application scaled 2× reports its window and caret in half the device pixels: the panel opens below the
// caret all the same; a caret that lies outside the window typed into is no caret, and the panel opens at the mouse.
TEST(SearchPanel, OpensBelowTheCaretOfAnApplicationThatScalesItself)
{
    SearchPanelRig rig;
    FakeAccessibilityQueries queries;
    queries.text = QStringLiteral("hello");
    queries.selection = TextRange {2, 0};
    queries.left = 20;
    queries.top = 40;
    queries.window = QRectF(10, 20, 400, 300);
    SearchPanel panel {{rig.library, rig.sound, rig.scheduler, &queries, &rig.focus}};
    const QPoint belowTheCaret(2 * (20 + 2 * 8), 2 * (40 + 16) + 8);

    rig.focus.activeGeometry = QRect(20, 40, 800, 600);
    panel.showPanel();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), belowTheCaret);

    panel.dismiss();
    rig.focus.activeGeometry = QRect(900, 180, 800, 600);
    panel.showPanel();
    QCoreApplication::processEvents(); // no caret: asked once more
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), PanelAnchor::topLeftOnDesktop(panel.size(), std::nullopt));
}

// An application busy for a moment lets a call time out: the caret is asked for once more before the panel settles
// for the mouse.
TEST(SearchPanel, AsksForTheCaretOnceMoreBeforeOpeningAtTheMouse)
{
    SearchPanelRig rig;
    FakeAccessibilityQueries queries;
    queries.text = QStringLiteral("hello");
    queries.selection = TextRange {2, 0};
    queries.deferJobs = true;
    SearchPanel panel {{rig.library, rig.sound, rig.scheduler, &queries, &rig.focus}};
    const auto answer = [&](bool focused) {
        queries.hasFocus = focused;
        for (auto& job : std::exchange(queries.deferred, {}))
            job();
        QCoreApplication::processEvents();
    };

    panel.showPanel();
    answer(false);
    EXPECT_FALSE(panel.isVisible()) << "no caret on the first ask: asked again";
    answer(true);
    ASSERT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.pos(), QPoint(100 + 2 * 8, 200 + 16 + 8));

    panel.dismiss();
    panel.showPanel();
    answer(false);
    answer(false);
    EXPECT_TRUE(panel.isVisible()) << "none twice: at the mouse, without waiting out the time";
    EXPECT_NE(panel.pos(), QPoint(100 + 2 * 8, 200 + 16 + 8));
}

// The footer's link shows the keyboard with a ring around its words, not across them.
TEST(SearchView, FooterLinkRingRunsAroundItsWords)
{
    SearchPanelRig rig;
    QWidget* window = rig.view().window();
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* link = child(rig.view(), "openZivadari");
    const QImage plain = link->grab().toImage();
    // The words: every pixel that differs from the background at the left top corner.
    const QRgb background = plain.pixel(0, 0);
    QRect words;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (plain.pixel(x, y) != background)
                words |= QRect(x, y, 1, 1);
    ASSERT_FALSE(words.isEmpty());

    link->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(link->hasFocus());
    const QImage ringed = link->grab().toImage();
    EXPECT_NE(ringed, plain) << "no ring";
    EXPECT_EQ(ringed.copy(words), plain.copy(words)) << "the ring runs over the words";
}

// The result list is named for a screen reader as the panel's field is.
TEST(SearchView, ResultListIsNamed)
{
    SearchPanelRig rig;
    EXPECT_EQ(child(rig.view(), "resultList")->accessibleName(), QStringLiteral("Search Zivadari"));
}

// Twelve snippets, more than the panel shows at once, and the panel open on them.
static void showMoreResultsThanFit(SearchPanelRig& rig)
{
    rig.library.list.clear();
    for (int i = 0; i < 12; ++i)
        rig.library.list.push_back(snippet(QString::number(i), QStringLiteral("Snippet %1").arg(i),
                                           QStringLiteral(";s%1").arg(i), QStringLiteral("text %1").arg(i)));
    ++rig.library.changes;
    rig.panel.showPanel();
    QApplication::processEvents();
}

// With more results than fit, the list ends on a whole row and scrolls on a bar in the theme's colours: on the dark
// panel no light bar, in either appearance no light or dark bar against the panel.
TEST(SearchView, ManyResultsShowWholeRowsAndAScrollBarInTheThemesColours)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        SearchPanelRig rig;
        showMoreResultsThanFit(rig);
        QListView* list = rig.view().list();
        const int row = list->sizeHintForRow(0);
        ASSERT_GT(row, 0);
        EXPECT_EQ(list->height() % row, 0) << list->height() << " for rows of " << row;
        EXPECT_GE(list->height() / row, 6);

        QScrollBar* bar = list->verticalScrollBar();
        ASSERT_TRUE(bar->isVisible());
        const QImage picture = rig.view().grab().toImage();
        const QRect area(bar->mapTo(&rig.view(), QPoint(0, 0)), bar->size());
        const double background = UXTheme::shared().colors().background.lightnessF();
        double farthest = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                farthest = std::max(farthest, std::abs(picture.pixelColor(x, y).lightnessF() - background));
        EXPECT_LT(farthest, 0.4) << "a bar far lighter or darker than the panel";
    }
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}

// The rows share the list's room out whole, so the list reaches the footer's divider instead of leaving an empty
// band above it, and walking down past the last row in sight scrolls by whole rows; in both appearances.
TEST(SearchView, WholeRowsFillTheListDownToTheFooter)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UXTheme::shared().apply(dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        SearchPanelRig rig;
        showMoreResultsThanFit(rig);
        QListView* list = rig.view().list();
        const int row = list->sizeHintForRow(0);
        const int natural = rig.view().rowDelegate()->naturalRowHeight(list->model()->index(0, 0));
        const int room = list->parentWidget()->height();
        const int shown = list->height() / row;
        ASSERT_GT(shown, 0);
        EXPECT_GE(row, natural) << "a row lower than its lines";
        EXPECT_EQ(list->height() % row, 0) << list->height() << " for rows of " << row;
        EXPECT_LT(room - list->height(), shown)
            << "an empty band of " << room - list->height() << " px above the footer";

        for (int i = 0; i < shown + 2; ++i)
            rig.key(Qt::Key_Down);
        const int scrolled = list->verticalScrollBar()->value();
        EXPECT_GT(scrolled, 0);
        EXPECT_EQ(scrolled % row, 0) << "scrolled to " << scrolled << " for rows of " << row;
        EXPECT_EQ(list->visualRect(list->currentIndex()).bottom() + 1, list->viewport()->height())
            << "the chosen row is not the last one in sight, whole";
    }
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}
