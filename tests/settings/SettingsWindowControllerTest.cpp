#include "SettingsRig.h"

#include "settings/SettingsNavigation.h"
#include "settings/SettingsWindowController.h"
#include "uikit/UXWindow.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

class SettingsWindowControllerTest : public ::testing::Test
{
protected:
    SettingsWindowController::Deps deps()
    {
        return {navigation, *rig.syncSwitch, rig.defaults, sidebar, librarySidebar};
    }
    SettingsWindowController::Ports ports()
    {
        SettingsWindowController::Ports ports;
        ports.makeRoot = [this](std::function<void()> close) {
            closeRoot = std::move(close);
            ++roots;
            return new QWidget;
        };
        ports.installMenus = [](QMenuBar& bar) { bar.addMenu(QStringLiteral("Zivadari")); };
        ports.selectFirstSnippet = [this] { rig.library->selectFirstWhenNoneSelected(); };
        ports.enterForeground = [this] { ++openWindows; };
        ports.leaveForeground = [this] { --openWindows; };
        ports.showWindow = [this](QWidget* window) {
            ++shownWindows;
            window->show();
        };
        return ports;
    }
    SettingsWindowController& controller()
    {
        if (!m_controller)
            m_controller = std::make_unique<SettingsWindowController>(deps(), ports());
        return *m_controller;
    }
    SettingsRig rig;
    SettingsNavigation navigation;
    int sidebar = 200;
    int librarySidebar = 150;
    int openWindows = 0;
    int shownWindows = 0;
    int roots = 0;
    std::function<void()> closeRoot;
    std::unique_ptr<SettingsWindowController> m_controller;
};

} // namespace

TEST_F(SettingsWindowControllerTest, FirstShowOpensGeneralCentredAtItsSize)
{
    controller().show();
    UXWindow* window = controller().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(navigation.section(), SettingsSection::General);
    EXPECT_EQ(openWindows, 1);
    EXPECT_EQ(SettingsWindowController::contentSize(200, 150), QSize(1120, 640));
    EXPECT_EQ(SettingsWindowController::minimumContentSize(200, 150), QSize(1060, 520));
    EXPECT_EQ(window->width(), 1120);
    // The menu bar sits above the 640 points of content.
    EXPECT_GE(window->height(), 640);
    EXPECT_EQ(rig.syncSwitch->window(), window);
    ASSERT_TRUE(window->findChild<QMenuBar*>());
    EXPECT_EQ(window->findChild<QMenuBar*>()->actions().size(), 1);
}

TEST_F(SettingsWindowControllerTest, ShowsCountOnceWhileVisibleAndCloseLowersTheCount)
{
    struct Step
    {
        const char* name;
        std::function<void(SettingsWindowController&)> act;
        int openWindows;
        SettingsSection section;
    };
    const Step steps[] = {
        {"first show", [](SettingsWindowController& c) { c.show(); }, 1, SettingsSection::General},
        {"on Zivadari", [](SettingsWindowController& c) { c.show(SettingsSection::Snippets); }, 1,
         SettingsSection::Snippets},
        {"on General while visible", [](SettingsWindowController& c) { c.show(SettingsSection::General); }, 1,
         SettingsSection::General},
        {"closed", [](SettingsWindowController& c) { c.closeWindow(); }, 0, SettingsSection::General},
        {"closed again", [](SettingsWindowController& c) { c.closeWindow(); }, 0, SettingsSection::General},
        {"reopened without a section", [](SettingsWindowController& c) { c.show(); }, 1, SettingsSection::General},
        {"on About while visible", [](SettingsWindowController& c) { c.show(SettingsSection::About); }, 1,
         SettingsSection::About},
    };
    QWidget* first = nullptr;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act(controller());
        EXPECT_EQ(openWindows, step.openWindows);
        EXPECT_EQ(navigation.section(), step.section);
        if (!first)
            first = controller().window();
        EXPECT_EQ(controller().window(), first); // made once, kept
    }
    EXPECT_EQ(roots, 1);
}

TEST_F(SettingsWindowControllerTest, EscapeAndTheRootsCloseActionCloseTheWindow)
{
    controller().show();
    QTest::keyClick(controller().window(), Qt::Key_Escape);
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_EQ(openWindows, 0);
    controller().show();
    ASSERT_TRUE(closeRoot);
    closeRoot();
    EXPECT_FALSE(controller().window()->isVisible());
    EXPECT_EQ(openWindows, 0);
}

TEST_F(SettingsWindowControllerTest, CloseBeforeTheWindowExistsDoesNothing)
{
    controller().closeWindow();
    EXPECT_EQ(controller().window(), nullptr);
    EXPECT_EQ(openWindows, 0);
    EXPECT_EQ(roots, 0);
}

TEST_F(SettingsWindowControllerTest, ShowLibrarySelectsTheFirstVisibleSnippetOnlyWhenNothingIsSelected)
{
    struct Case
    {
        const char* name;
        QStringList snippets;
        QString search;
        bool preselect;
        QString selectedName; // empty: nothing selected
    };
    const Case cases[] = {
        {"empty library", {}, {}, false, {}},
        {"nothing selected", {"Zebra", "Apple", "Mango"}, {}, false, "Apple"},
        {"a selection stays", {"Zebra", "Apple", "Mango"}, {}, true, "Zebra"},
        {"search matches nothing", {"Zebra", "Apple"}, "qqq", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig own;
        QMap<QString, QString> names;
        for (const QString& name : c.snippets) {
            Snippet s = own.store->addSnippet(std::nullopt);
            s.name = name;
            own.store->update(s);
            names.insert(s.id, name);
        }
        if (c.preselect)
            own.library->setSelection({names.key(QStringLiteral("Zebra"))});
        own.library->setSearch(c.search);
        SettingsNavigation ownNavigation;
        SettingsWindowController::Ports p = ports();
        p.installMenus = {};
        p.selectFirstSnippet = [&own] { own.library->selectFirstWhenNoneSelected(); };
        SettingsWindowController ownController({ownNavigation, *own.syncSwitch, own.defaults, 200, 150}, std::move(p));
        ownController.showLibrary();
        EXPECT_EQ(ownNavigation.section(), SettingsSection::Snippets);
        EXPECT_TRUE(ownController.window()->isVisible());
        QStringList selected;
        for (const QString& id : own.library->selection())
            selected << names.value(id);
        EXPECT_EQ(selected, c.selectedName.isEmpty() ? QStringList() : QStringList {c.selectedName});
    }
}

TEST_F(SettingsWindowControllerTest, TheWindowKeepsItsMinimumAndItsFrameBetweenRuns)
{
    controller().show();
    UXWindow* window = controller().window();
    EXPECT_GE(window->minimumSizeHint().width(), 1060);
    EXPECT_GE(window->minimumSizeHint().height(), 520);
    window->setGeometry(40, 50, 1200, 700);
    controller().closeWindow();
    ASSERT_TRUE(rig.defaults.bytesValue(SettingsWindowController::frameKey));

    SettingsWindowController later(deps(), ports());
    later.show();
    EXPECT_EQ(later.window()->size(), QSize(1200, 700));
}
