#include "KitFixture.h"

#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXGroup.h"
#include "uikit/UXHeader.h"
#include "uikit/UXLabel.h"
#include "uikit/UXNavRow.h"
#include "uikit/UXPage.h"
#include "uikit/UXRow.h"
#include "uikit/UXShell.h"
#include "uikit/UXSidebar.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace zv;
using zv::test::KitTest;

namespace {

class Sidebar : public KitTest
{
};

// Measures a text as the number it spells, and notes the fonts asked for.
struct NumberMeasure
{
    std::vector<std::pair<QString, QFont>>* seen;
    double operator()(const QString& text, const QFont& font) const
    {
        seen->emplace_back(text, font);
        return text.isEmpty() ? 0 : text.toDouble();
    }
};

} // namespace

TEST_F(Sidebar, WidthTakesTheWidestTermRoundedUpAndNeverBelow200)
{
    struct Case
    {
        const char* name;
        QStringList titles;
        QStringList extra;
        QString link;
        QString appName;
        QString version;
        int width;
    };
    const auto n = [](double v) { return QString::number(v, 'g', 10); };
    const Case cases[] = {
        {"short texts everywhere", {n(40), n(60)}, {}, n(50), n(30), n(10), 200},
        {"no titles at all: title term 62", {}, {}, "", "", "", 200},
        {"title term 138.2 + 62 = 200.2 rounds up", {n(138.2), n(20)}, {}, n(50), n(30), n(10), 201},
        {"a whole result stays", {n(175)}, {}, n(50), n(30), n(10), 237},
        {"an extra title counts 13 more", {n(150)}, {n(150)}, n(50), n(30), n(10), 225},
        {"extra alone", {}, {n(150)}, "", "", "", 225},
        {"long link title: + 58", {n(40)}, {}, n(160), n(30), n(10), 218},
        {"long version: both widths + 64", {n(40)}, {}, n(50), n(100), n(50.5), 215},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<QString, QFont>> seen;
        UXFooter f = footer(c.link, c.version);
        f.appName = c.appName;
        EXPECT_EQ(UXFooter::sidebarWidth(c.titles, f, c.extra, NumberMeasure {&seen}), c.width);
    }
}

TEST_F(Sidebar, WidthMeasuresTitlesSemiboldAt14TheLinkAt12AndTheAppLineAt11)
{
    std::vector<std::pair<QString, QFont>> seen;
    UXFooter f = footer(QStringLiteral("5"), QStringLiteral("7"));
    f.appName = QStringLiteral("6");
    UXFooter::sidebarWidth({QStringLiteral("1")}, f, {QStringLiteral("2")}, NumberMeasure {&seen});
    const QFont title = UXFont::system(14, QFont::DemiBold);
    for (const auto& [text, font] : seen) {
        SCOPED_TRACE(text.toStdString());
        const QFont expected = text.toInt() <= 2 ? title
            : text == QLatin1String("5")         ? UXFont::system(12)
                                                 : UXFont::system(11);
        EXPECT_EQ(font, expected);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST_F(Sidebar, ShellGivesTheSidebarTheWidthLessOneAndThePageColumnStartsThere)
{
    UXShell::Pages pages;
    pages.page = [](const UXSection&) { return new QWidget; };
    UXShell shell(UXChrome::Window, QStringLiteral("Close"), QStringLiteral("Settings"), footer(), pages);
    const auto list =
        sections({QStringLiteral("Zivadari"), QStringLiteral("General"), QStringLiteral("Expansion"),
                  QStringLiteral("Animation"), QStringLiteral("Clipboard History"), QStringLiteral("About")});
    shell.setSections(list);
    shell.setSelection(list[1]);
    laidOut(&shell, {900, 600});
    const int w = shell.sidebarWidth();
    EXPECT_GE(w, 200);
    EXPECT_EQ(test::child(shell, "sidebar")->width(), w - 1);
    EXPECT_EQ(test::child(shell, "header")->mapTo(&shell, QPoint(0, 0)).x(), w);
    EXPECT_EQ(headerTitle(shell), QStringLiteral("General"));
}

TEST_F(Sidebar, KeysMoveWithinTheListWithoutWrappingAndHomeEndAlwaysTaken)
{
    const auto abc = sections({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    const UXSection stranger {QStringLiteral("x"), QStringLiteral("X"), {}, {}};
    struct Case
    {
        const char* name;
        std::vector<UXSection> list;
        UXSection selection;
        int key;
        std::optional<QString> chosen; // the id the sidebar asks for
        bool consumed;
    };
    const Case cases[] = {
        {"up from the first", abc, abc[0], Qt::Key_Up, std::nullopt, true},
        {"down from the first", abc, abc[0], Qt::Key_Down, QStringLiteral("b"), true},
        {"up from the last", abc, abc[2], Qt::Key_Up, QStringLiteral("b"), true},
        {"down from the last", abc, abc[2], Qt::Key_Down, std::nullopt, true},
        {"left", abc, abc[1], Qt::Key_Left, std::nullopt, true},
        {"right", abc, abc[1], Qt::Key_Right, std::nullopt, true},
        {"up from a stranger", abc, stranger, Qt::Key_Up, std::nullopt, true},
        {"down from a stranger", abc, stranger, Qt::Key_Down, std::nullopt, true},
        {"home from a stranger", abc, stranger, Qt::Key_Home, QStringLiteral("a"), true},
        {"end from a stranger", abc, stranger, Qt::Key_End, QStringLiteral("c"), true},
        {"home in an empty list", {}, stranger, Qt::Key_Home, std::nullopt, true},
        {"end in an empty list", {}, stranger, Qt::Key_End, std::nullopt, true},
        {"other keys pass", abc, abc[1], Qt::Key_A, std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UXSidebar sidebar(UXChrome::Window, QStringLiteral("Settings"), footer());
        sidebar.setSections(c.list);
        sidebar.setSelection(c.selection);
        QSignalSpy chosen(&sidebar, &UXSidebar::selectionChosen);
        EXPECT_EQ(sidebar.handleKey(c.key), c.consumed);
        ASSERT_EQ(chosen.count(), c.chosen ? 1 : 0);
        if (c.chosen) {
            EXPECT_EQ(chosen.first().first().value<UXSection>().id, *c.chosen);
        }
    }
}

TEST_F(Sidebar, RowsStartBelowTheSameSmallInsetInAWindowAndInAPanel)
{
    for (UXChrome chrome : {UXChrome::Window, UXChrome::Panel}) {
        UXSidebar sidebar(chrome, QStringLiteral("Settings"), footer());
        EXPECT_EQ(sidebar.list()->widget()->layout()->contentsMargins().top(), 14)
            << "no empty band for title-bar buttons the window does not have";
    }
}

TEST_F(Sidebar, ListWithFocusTakesTheArrowKeys)
{
    UXSidebar sidebar(UXChrome::Window, QStringLiteral("Settings"), footer());
    const auto list = sections({QStringLiteral("A"), QStringLiteral("B")});
    sidebar.setSections(list);
    sidebar.setSelection(list[0]);
    QSignalSpy chosen(&sidebar, &UXSidebar::selectionChosen);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(sidebar.list(), &press);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().value<UXSection>().id, QStringLiteral("b"));
}

TEST_F(Sidebar, ChoiceThroughTheSidebarShowsTheSectionAndOnlyItsRowLooksSelected)
{
    int built = 0;
    UXShell::Pages pages;
    pages.page = [&](const UXSection&) {
        ++built;
        return new QWidget;
    };
    UXShell shell(UXChrome::Window, QStringLiteral("Close"), QStringLiteral("Settings"), footer(), pages);
    const auto list = sections({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    shell.setSections(list);
    shell.setSelection(list[0]);
    QSignalSpy changed(&shell, &UXShell::selectionChanged);
    auto* sidebar = test::child<UXSidebar>(shell, "sidebar");
    sidebar->rows()[2]->click();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shell.selection().id, QStringLiteral("c"));
    EXPECT_EQ(headerTitle(shell), QStringLiteral("C"));
    const auto& rows = sidebar->rows();
    EXPECT_FALSE(rows[0]->isSelected());
    EXPECT_TRUE(rows[2]->isSelected());
    shell.setSelection(list[0]);
    EXPECT_EQ(built, 2); // pages are kept, not built again

    const UXSection stranger {QStringLiteral("x"), QStringLiteral("Elsewhere"), {}, {}};
    shell.setSelection(stranger);
    EXPECT_EQ(headerTitle(shell), QStringLiteral("Elsewhere"));
    for (const UXNavRow* row : rows)
        EXPECT_FALSE(row->isSelected());
}

TEST_F(Sidebar, SelectedRowKeepsItsAccentFillUnderThePointer)
{
    const auto list = sections({QStringLiteral("A")});
    UXNavRow row(list[0]);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_EQ(row.backgroundColor(), UXTheme::shared().colors().hover);
    row.setSelected(true);
    QColor accent = UXTheme::shared().colors().accent;
    accent.setAlphaF(0.16f);
    EXPECT_EQ(row.backgroundColor(), accent);
}

// A context menu or a dialog takes the pointer without the row always hearing of it: the hover fill goes with
// the menu, the window's deactivation or the row's hiding, and comes back with the next move over the row.
TEST_F(Sidebar, HoverFillDoesNotOutstayAMenuOrADialog)
{
    const auto list = sections({QStringLiteral("A")});
    for (const QEvent::Type away : {QEvent::ContextMenu, QEvent::WindowDeactivate, QEvent::Hide, QEvent::Leave}) {
        SCOPED_TRACE(int(away));
        UXNavRow row(list[0]);
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(&row, &enter);
        ASSERT_TRUE(row.isHovered());
        QEvent taken(away);
        QCoreApplication::sendEvent(&row, &taken);
        EXPECT_FALSE(row.isHovered());
        EXPECT_EQ(row.backgroundColor().alpha(), 0);
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&row, &move);
        EXPECT_TRUE(row.isHovered());
    }
}

// While the list has the keyboard, its selected row carries the focus ring; no row does once the focus moves on.
TEST_F(Sidebar, SelectedRowShowsTheFocusRingWhileTheListHasTheFocus)
{
    UXSidebar sidebar(UXChrome::Window, QStringLiteral("Settings"), footer());
    const auto list = sections({QStringLiteral("A"), QStringLiteral("B")});
    sidebar.setSections(list);
    sidebar.setSelection(list[1]);
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(sidebar.list(), &in);
    EXPECT_FALSE(sidebar.rows()[0]->showsFocusRing());
    EXPECT_TRUE(sidebar.rows()[1]->showsFocusRing());
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(sidebar.list(), &out);
    EXPECT_FALSE(sidebar.rows()[1]->showsFocusRing());
}

TEST_F(Sidebar, AttentionDotCarriesHelpAsTooltipAndTheRowReadsTheAccessibilityText)
{
    struct Case
    {
        const char* name;
        UXAttention attention;
        QString tooltip;
        QString value;
    };
    const Case cases[] = {
        {"neither", {}, {}, {}},
        {"help only",
         {QStringLiteral("Needs a folder"), std::nullopt},
         QStringLiteral("Needs a folder"),
         QStringLiteral("Needs a folder")},
        {"both",
         {QStringLiteral("Needs a folder"), QStringLiteral("Folder missing")},
         QStringLiteral("Needs a folder"),
         QStringLiteral("Folder missing")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UXNavRow row({QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("gearshape"), c.attention});
        const auto* dot = row.findChild<QWidget*>(QStringLiteral("attention"));
        ASSERT_NE(dot, nullptr);
        EXPECT_EQ(dot->toolTip(), c.tooltip);
        EXPECT_EQ(row.accessibleDescription(), c.value);
    }
}

// A new window starts with the keyboard on the section list, and Tab goes from there into the page the list shows:
// not to the sidebar's footer link first, and not to the page's scroll area, which is no stop of its own.
TEST_F(Sidebar, NewWindowStartsOnTheListAndTabGoesIntoThePage)
{
    UXShell::Pages pages;
    pages.page = [](const UXSection&) {
        auto* page = new UXPage;
        page->addGroup()->add(new UXRow(QStringLiteral("Row"), std::nullopt, new UXButton(QStringLiteral("Inside"))));
        return page;
    };
    UXShell shell(UXChrome::Window, QStringLiteral("Close"), QStringLiteral("Settings"), footer(), pages);
    const auto list = sections({QStringLiteral("A"), QStringLiteral("B")});
    shell.setSections(list);
    shell.setSelection(list[0]);
    shell.resize(800, 500);
    shell.show();
    QApplication::setActiveWindow(&shell);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shell));
    auto* sidebar = test::child<UXSidebar>(shell, "sidebar");
    EXPECT_EQ(QApplication::focusWidget(), sidebar->list());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto* inside = qobject_cast<UXButton*>(QApplication::focusWidget());
    ASSERT_NE(inside, nullptr) << "Tab went to "
                               << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                               : "nothing");
    EXPECT_EQ(inside->text(), QStringLiteral("Inside"));
}
