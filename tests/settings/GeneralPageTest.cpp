#include "SettingsRig.h"

#include "panels/ShortcutRecorder.h"
#include "platform/KeyCodes.h"
#include "settings/FolderPathLabel.h"
#include "settings/GeneralPage.h"
#include "settings/SegmentedPicker.h"
#include "settings/SegmentedPickerAccessible.h"
#include "support/Child.h"
#include "support/FakeGlobalShortcuts.h"
#include "uikit/UXButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXRow.h"
#include "uikit/UXToggleRow.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

// A login item that counts each change it is asked for.
class CountingLoginItem final : public LoginItem
{
public:
    bool isEnabled() const override { return enabled; }
    Result<void> setEnabled(bool value) override
    {
        requests.push_back(value);
        if (!failure.isEmpty())
            return Failure {failure};
        // A registration that waits for the user's approval is not enabled yet.
        enabled = value && !needsApproval;
        return {};
    }

    bool enabled = false;
    bool needsApproval = false;
    QString failure;
    std::vector<bool> requests;
};

class GeneralPageTest : public ::testing::Test
{
protected:
    std::unique_ptr<GeneralPage> makePage(LoginItem* item)
    {
        GeneralPage::Deps deps = rig.generalDeps();
        deps.loginItem = item;
        auto page = std::make_unique<GeneralPage>(deps, rig.general);
        page->resize(700, 900);
        page->show();
        return page;
    }

    SettingsRig rig;
};

} // namespace

TEST_F(GeneralPageTest, OpenAtLoginAsksOnlyForTheUsersOwnChange)
{
    struct Case
    {
        const char* name;
        QString failure;
        bool needsApproval;
        std::vector<bool> requests;
        bool shownAfter;
        int errors;
    };
    const Case cases[] = {
        {"registered", {}, false, {true}, true, 0},
        {"registration failed", QStringLiteral("No autostart folder"), false, {true}, false, 1},
        {"waits for approval", {}, true, {true}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.errors.clear();
        CountingLoginItem item;
        item.failure = c.failure;
        item.needsApproval = c.needsApproval;
        auto page = makePage(&item);
        auto* login = child<UXToggleRow>(*page, "loginRow");
        ASSERT_FALSE(login->isOn());

        login->toggle()->click();

        // Turning the switch back after a failure is the program's doing: nothing is unregistered.
        EXPECT_EQ(item.requests, c.requests);
        EXPECT_EQ(login->isOn(), c.shownAfter);
        EXPECT_EQ(rig.errors.size(), c.errors);
        if (c.errors) {
            EXPECT_EQ(rig.errors.front(), c.failure);
        }
    }
}

TEST_F(GeneralPageTest, OpenAtLoginShowsTheLoginItemEachTimeThePageIsShown)
{
    CountingLoginItem item;
    auto page = makePage(&item);
    auto* login = child<UXToggleRow>(*page, "loginRow");
    EXPECT_FALSE(login->isOn());
    page->hide();
    item.enabled = true; // changed outside the program meanwhile
    page->show();
    EXPECT_TRUE(login->isOn());
    EXPECT_TRUE(item.requests.empty());
    login->toggle()->click();
    EXPECT_EQ(item.requests, std::vector<bool> {false});
    EXPECT_FALSE(login->isOn());
}

TEST_F(GeneralPageTest, WithoutALoginItemTheSwitchIsOffAndDisabled)
{
    auto page = makePage(nullptr);
    const auto* login = child<UXToggleRow>(*page, "loginRow");
    EXPECT_FALSE(login->isOn());
    EXPECT_FALSE(login->toggle()->isEnabled());
}

TEST_F(GeneralPageTest, SnippetFolderSwitchFollowsTheStore)
{
    struct Case
    {
        const char* name;
        std::function<std::optional<QString>(SettingsRig&)> answer;
        bool custom;
    };
    const Case cases[] = {
        {"cancelled", [](SettingsRig&) { return std::optional<QString>(); }, false},
        {"the default folder itself",
         [](SettingsRig&) { return std::optional<QString>(SnippetStore::defaultFolder()); }, false},
        {"another folder", [](SettingsRig& r) { return std::optional<QString>(r.makeFolder(QStringLiteral("Mine"))); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRig own;
        GeneralPage page(own.generalDeps(), own.general);
        page.show();
        auto* custom = child<UXToggleRow>(page, "customFolderRow");
        const std::optional<QString> answer = c.answer(own);
        own.dialogs.folders.push_back(answer);

        custom->toggle()->click();
        // The dialog comes after the click; until a folder is taken, the switch shows off.
        EXPECT_TRUE(own.dialogs.shown.empty());
        EXPECT_FALSE(custom->isOn());
        own.laterTurns();

        ASSERT_EQ(own.dialogs.shown.size(), 1u);
        EXPECT_EQ(own.dialogs.shown[0].informativeText, QStringLiteral("Use This Folder"));
        EXPECT_EQ(custom->isOn(), c.custom);
        EXPECT_EQ(child<UXRow>(page, "zivadariFolderRow")->isVisible(), c.custom);
        EXPECT_EQ(own.store->usesCustomFolder(), c.custom);
        if (c.custom) {
            EXPECT_EQ(child<FolderPathLabel>(page, "zivadariFolderPath")->toolTip(), *answer);
        }
    }
}

TEST_F(GeneralPageTest, SnippetFolderSwitchedOffGoesBackToTheDefaultFolder)
{
    rig.store->changeFolder(rig.makeFolder(QStringLiteral("Mine")));
    auto page = makePage(nullptr);
    auto* custom = child<UXToggleRow>(*page, "customFolderRow");
    const auto* folder = child<UXRow>(*page, "zivadariFolderRow");
    ASSERT_TRUE(custom->isOn());
    ASSERT_TRUE(folder->isVisible());

    custom->toggle()->click();

    EXPECT_FALSE(rig.store->usesCustomFolder());
    EXPECT_EQ(rig.store->folder(), SnippetStore::defaultFolder());
    EXPECT_FALSE(custom->isOn());
    EXPECT_FALSE(folder->isVisible());
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST_F(GeneralPageTest, ChangeAsksAtOnceAndShowInFileManagerNamesTheFile)
{
    const QString mine = rig.makeFolder(QStringLiteral("Mine"));
    rig.store->changeFolder(mine);
    auto page = makePage(nullptr);
    const QString other = rig.makeFolder(QStringLiteral("Other"));
    rig.dialogs.folders.push_back(other);

    page->findChild<UXButton*>(QStringLiteral("changeFolder"))->click();
    EXPECT_EQ(rig.store->folder(), other);
    EXPECT_EQ(child<FolderPathLabel>(*page, "zivadariFolderPath")->toolTip(), other);

    page->findChild<UXButton*>(QStringLiteral("showInFileManager"))->click();
    ASSERT_EQ(rig.workspace.revealed.size(), 1u);
    EXPECT_EQ(rig.workspace.revealed[0], QDir(other).filePath(QStringLiteral("zivadari.json")));
}

TEST_F(GeneralPageTest, AppearancePickerWritesAndFollowsThePreference)
{
    auto page = makePage(nullptr);
    SegmentedPicker* picker = child<SegmentedPicker>(*page, "appearancePicker");
    EXPECT_EQ(picker->titles(),
              (QStringList {QStringLiteral("Automatic"), QStringLiteral("Light"), QStringLiteral("Dark")}));
    EXPECT_EQ(picker->selectedIndex(), 0);
    QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(2).center());
    EXPECT_EQ(rig.preferences.appearance(), Preferences::Appearance::Dark);
    rig.preferences.setAppearance(Preferences::Appearance::Light);
    EXPECT_EQ(picker->selectedIndex(), 1);
}

// A screen reader meets the picker as a choice: a group named as its row holding a radio button per look, the chosen
// one checked and, while the picker has the keyboard, focused; pressing a button chooses its look.
TEST_F(GeneralPageTest, AppearancePickerIsAGroupOfRadioButtonsForAScreenReader)
{
    SegmentedPickerAccessible::install();
    auto page = makePage(nullptr);
    SegmentedPicker* picker = child<SegmentedPicker>(*page, "appearancePicker");
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(picker);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Appearance"));
    ASSERT_EQ(group->childCount(), 3);
    const auto checkedNames = [&] {
        QStringList names;
        for (int i = 0; i < group->childCount(); ++i) {
            QAccessibleInterface* button = group->child(i);
            EXPECT_EQ(button->role(), QAccessible::RadioButton);
            EXPECT_EQ(button->parent(), group);
            if (button->state().checked)
                names << button->text(QAccessible::Name);
        }
        return names;
    };
    EXPECT_EQ(checkedNames(), QStringList {QStringLiteral("Automatic")});

    QAccessibleInterface* dark = group->child(2);
    ASSERT_TRUE(dark->actionInterface());
    dark->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.preferences.appearance(), Preferences::Appearance::Dark);
    EXPECT_EQ(checkedNames(), QStringList {QStringLiteral("Dark")});

    page->show();
    QApplication::setActiveWindow(page.get());
    picker->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(picker->hasFocus());
    QTest::keyClick(picker, Qt::Key_Left);
    EXPECT_EQ(rig.preferences.appearance(), Preferences::Appearance::Light);
    EXPECT_EQ(group->focusChild(), group->child(1));
    EXPECT_TRUE(group->child(1)->state().focused);
    EXPECT_FALSE(group->child(2)->state().focused);
}

TEST_F(GeneralPageTest, ShortcutConflictAndLearningButtons)
{
    auto page = makePage(nullptr);
    const auto* recorder = child<ShortcutRecorder>(*page, "searchShortcutRecorder");
    rig.hotKeys.taken.insert(
        {int(Preferences::defaultSearchShortcut.keyCode), Preferences::defaultSearchShortcut.modifiers});
    rig.hotKey.registerShortcut(Preferences::defaultSearchShortcut);
    EXPECT_TRUE(recorder->hasConflict());
    page->findChild<UXButton*>(QStringLiteral("showWelcome"))->click();
    page->findChild<UXButton*>(QStringLiteral("openHelp"))->click();
    EXPECT_EQ(rig.welcomes, 1);
    EXPECT_EQ(rig.helps, 1);
}

// A search shortcut another program holds is said in words under the recorder, naming it, and the words go once a
// free one is chosen.
TEST_F(GeneralPageTest, TakenSearchShortcutIsSaidInWordsUnderTheRecorder)
{
    const KeyShortcut altSpace {keys::Space, KeyShortcut::alt};
    const KeyShortcut ctrlAltK {keys::K, KeyShortcut::ctrl | KeyShortcut::alt};
    rig.hotKeys.taken.insert({int(altSpace.keyCode), altSpace.modifiers});
    rig.preferences.setSearchShortcut(altSpace);
    rig.hotKey.registerShortcut(altSpace);
    ASSERT_TRUE(rig.hotKey.hasConflict());
    auto page = makePage(nullptr);
    auto* taken = child<UXLabel>(*page, "searchShortcutTaken");
    EXPECT_TRUE(taken->isVisible());
    EXPECT_EQ(taken->text(),
              "Alt+Space is taken by another program, often the window manager. Record another "
              "shortcut.");
    EXPECT_TRUE(child<ShortcutRecorder>(*page, "searchShortcutRecorder")->hasConflict());

    rig.preferences.setSearchShortcut(ctrlAltK);
    rig.hotKey.registerShortcut(ctrlAltK);
    EXPECT_FALSE(taken->isVisible());
    EXPECT_FALSE(child<ShortcutRecorder>(*page, "searchShortcutRecorder")->hasConflict());
}

// The folder footer speaks of the user's other computers, not of other systems' editions by name.
TEST_F(GeneralPageTest, FolderFooterNamesNoOtherSystem)
{
    auto page = makePage(nullptr);
    for (const UXLabel* label : page->findChildren<UXLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("Mac"))) << label->text().toStdString();
        EXPECT_FALSE(label->text().contains(QStringLiteral("Windows"))) << label->text().toStdString();
    }
}

// On a Wayland desktop the page says what the desktop reported, in its own words, and where it binds nothing, the
// exact command to bind in its keyboard settings; it follows the desktop's answers as they come.
TEST_F(GeneralPageTest, DesktopShortcutsSayWhatTheDesktopBoundOrTheCommandToBind)
{
    FakeGlobalShortcuts desktop;
    GeneralPage::Deps deps = rig.generalDeps();
    deps.globalShortcuts = &desktop;
    deps.searchCommand = QStringLiteral("lumeno-zivadari --search");
    deps.clipboardCommand = QStringLiteral("lumeno-zivadari --clipboard-history");
    GeneralPage page(deps, rig.general);
    page.resize(700, 900);
    page.show();
    auto* label = child<UXLabel>(page, "desktopShortcut");
    using State = GlobalShortcuts::State;
    const struct
    {
        const char* name;
        State state;
        QList<GlobalShortcuts::Binding> bindings;
        const char* text;
    } cases[] = {
        {"asking", State::Binding, {}, "Waiting for the desktop to bind the shortcuts…"},
        {"bound as the desktop says",
         State::Bound,
         {{"clipboard-history", "Meta+V"}, {"search", "Meta+Shift+S"}},
         "The desktop opens the search panel with Meta+Shift+S; change it in the desktop's keyboard settings."},
        {"left out by the user",
         State::Bound,
         {{"clipboard-history", "Meta+V"}},
         "The desktop did not bind the search shortcut. To open the search panel with a key, bind it to this command "
         "in the desktop's keyboard settings:\nlumeno-zivadari --search"},
        {"dialog cancelled",
         State::Refused,
         {},
         "The desktop did not bind the shortcuts. To open the panels with keys, bind them to these commands in the "
         "desktop's keyboard settings, the first for the search panel, the second for the clipboard history:\n"
         "lumeno-zivadari --search\nlumeno-zivadari --clipboard-history"},
        {"no portal",
         State::Missing,
         {},
         "This desktop does not let programs have shortcuts of their own. To open the panels with keys, bind them to "
         "these commands in the desktop's keyboard settings, the first for the search panel, the second for the "
         "clipboard history:\nlumeno-zivadari --search\nlumeno-zivadari --clipboard-history"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        desktop.answer(c.state, c.bindings);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
    }
}

// On X11 the command is offered only for a combination another program holds, to keep it there.
TEST_F(GeneralPageTest, TakenX11ShortcutOffersTheCommandToBindInTheWindowManager)
{
    const KeyShortcut altSpace {keys::Space, KeyShortcut::alt};
    GeneralPage::Deps deps = rig.generalDeps();
    deps.searchCommand = QStringLiteral("/opt/z/lumeno-zivadari --search");
    deps.clipboardCommand = QStringLiteral("/opt/z/lumeno-zivadari --clipboard-history");
    GeneralPage page(deps, rig.general);
    page.resize(700, 900);
    page.show();
    auto* label = child<UXLabel>(page, "desktopShortcut");
    EXPECT_FALSE(label->isVisible());
    rig.hotKeys.taken.insert({int(altSpace.keyCode), altSpace.modifiers});
    rig.preferences.setSearchShortcut(altSpace);
    rig.hotKey.registerShortcut(altSpace);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(),
              "To keep this combination, bind it in the window manager's keyboard settings instead, to the first of "
              "these commands; the second opens the clipboard history:\n/opt/z/lumeno-zivadari --search\n"
              "/opt/z/lumeno-zivadari --clipboard-history");
}
