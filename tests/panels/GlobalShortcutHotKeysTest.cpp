#include "panels/GlobalShortcutHotKeys.h"
#include "panels/SearchHotKey.h"

#include "support/FakeGlobalShortcuts.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

using namespace zv;
using zv::test::FakeGlobalShortcuts;
using zv::test::ManualScheduler;
using Shortcut = GlobalShortcuts::Shortcut;

namespace {

const KeyShortcut ctrlShiftSpace {keys::Space, KeyShortcut::ctrl | KeyShortcut::shift};
const KeyShortcut ctrlAltSpace {keys::Space, KeyShortcut::ctrl | KeyShortcut::alt};
const KeyShortcut superK {keys::K, KeyShortcut::super};

// The panels' hot keys as the start-up leaves them, bound through a desktop's global shortcuts.
struct PortalRig
{
    PortalRig()
    {
        QObject::connect(&hotKey, &SearchHotKey::pressed, [this] { ++searchPresses; });
        QObject::connect(&hotKey, &SearchHotKey::clipboardPressed, [this] { ++clipboardPresses; });
        hotKey.installHandler();
        hotKey.registerShortcut(ctrlShiftSpace);
        hotKey.registerClipboard(ctrlAltSpace);
        scheduler.runDue();
    }

    FakeGlobalShortcuts desktop;
    ManualScheduler scheduler;
    GlobalShortcutHotKeys adapter {desktop, scheduler};
    SearchHotKey hotKey {adapter};
    int searchPresses = 0;
    int clipboardPresses = 0;
};

Shortcut search(const KeyShortcut& s)
{
    return {GlobalShortcutHotKeys::searchId, "Search Zivadari", int(s.keyCode), s.modifiers};
}

Shortcut history(const KeyShortcut& s)
{
    return {GlobalShortcutHotKeys::clipboardId, "Show Clipboard History", int(s.keyCode), s.modifiers};
}

} // namespace

// The start-up's two registrations go to the desktop as one binding, with the user's combinations preferred, and
// the desktop's activation of each runs its panel's action.
TEST(GlobalShortcutHotKeys, BothShortcutsAreBoundTogetherAndTheirActivationsOpenTheirPanels)
{
    PortalRig rig;
    ASSERT_EQ(rig.desktop.asked, (QList<QList<Shortcut>> {{history(ctrlAltSpace), search(ctrlShiftSpace)}}));
    rig.desktop.press(GlobalShortcutHotKeys::searchId);
    EXPECT_EQ(rig.searchPresses, 1);
    EXPECT_EQ(rig.clipboardPresses, 0);
    rig.desktop.press(GlobalShortcutHotKeys::clipboardId);
    EXPECT_EQ(rig.clipboardPresses, 1);
    rig.desktop.press(QStringLiteral("another-program's"));
    EXPECT_EQ(rig.searchPresses + rig.clipboardPresses, 2);
}

// A binding may show the desktop's dialog: only a combination the desktop was not asked for makes a new one. A
// recording gives both shortcuts back and takes them again, and turning the history off and on again asks
// nothing; meanwhile a given-back shortcut opens nothing.
TEST(GlobalShortcutHotKeys, OnlyANewCombinationAsksTheDesktopAgain)
{
    PortalRig rig;
    rig.hotKey.suspend();
    rig.scheduler.runDue();
    rig.desktop.press(GlobalShortcutHotKeys::searchId);
    EXPECT_EQ(rig.searchPresses, 0) << "a shortcut being recorded opens nothing";
    rig.hotKey.resume();
    rig.hotKey.registerClipboard(std::nullopt);
    rig.scheduler.runDue();
    rig.desktop.press(GlobalShortcutHotKeys::clipboardId);
    EXPECT_EQ(rig.clipboardPresses, 0) << "the history's shortcut is off";
    rig.hotKey.registerClipboard(ctrlAltSpace);
    rig.scheduler.runDue();
    EXPECT_EQ(rig.desktop.asked.size(), 1);

    rig.hotKey.registerShortcut(superK);
    rig.scheduler.runDue();
    ASSERT_EQ(rig.desktop.asked.size(), 2);
    EXPECT_EQ(rig.desktop.asked.last(), (QList<Shortcut> {history(ctrlAltSpace), search(superK)}));
    rig.desktop.press(GlobalShortcutHotKeys::searchId);
    EXPECT_EQ(rig.searchPresses, 1);
}
