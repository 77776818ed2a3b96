#include "panels/SearchHotKey.h"

#include "support/FakeHotKeys.h"

#include <gtest/gtest.h>

using namespace zv;
using zv::test::FakeHotKeys;

namespace {

const KeyShortcut altSpace {keys::Space, KeyShortcut::alt};
const KeyShortcut altShiftSpace {keys::Space, KeyShortcut::alt | KeyShortcut::shift};
const KeyShortcut ctrlK {keys::K, KeyShortcut::ctrl};

// The service as the start-up leaves it: handler installed, both actions counting their presses.
struct HotKeyRig
{
    HotKeyRig()
    {
        QObject::connect(&hotKey, &SearchHotKey::pressed, [this] { ++searchPresses; });
        QObject::connect(&hotKey, &SearchHotKey::clipboardPressed, [this] { ++clipboardPresses; });
        hotKey.installHandler();
    }
    void press(const KeyShortcut& s) { fake.press(int(s.keyCode), s.modifiers); }

    FakeHotKeys fake;
    SearchHotKey hotKey {fake};
    int searchPresses = 0;
    int clipboardPresses = 0;
};

} // namespace

TEST(SearchHotKey, PressRunsTheActionOfItsShortcut)
{
    HotKeyRig rig;
    rig.hotKey.registerShortcut(altSpace);
    rig.hotKey.registerClipboard(altShiftSpace);

    rig.press(altSpace);
    rig.press(altShiftSpace);
    rig.press(altShiftSpace);

    EXPECT_EQ(rig.searchPresses, 1);
    EXPECT_EQ(rig.clipboardPresses, 2);
    EXPECT_EQ(rig.fake.registered.at(SearchHotKey::searchId), FakeHotKeys::Combination(keys::Space, KeyShortcut::alt));
}

TEST(SearchHotKey, OnlyTheFourModifiersAreRegistered)
{
    HotKeyRig rig;
    const quint64 capsLock = 0x10000;
    rig.hotKey.registerShortcut(KeyShortcut {keys::K, KeyShortcut::ctrl | capsLock});
    EXPECT_EQ(rig.fake.registered.at(SearchHotKey::searchId), FakeHotKeys::Combination(keys::K, KeyShortcut::ctrl));
}

TEST(SearchHotKey, NoneUnregistersAndClearsTheConflict)
{
    HotKeyRig rig;
    rig.hotKey.registerShortcut(altSpace);
    rig.hotKey.registerShortcut(std::nullopt);

    rig.press(altSpace);
    EXPECT_EQ(rig.searchPresses, 0);
    EXPECT_FALSE(rig.hotKey.hasConflict());
    EXPECT_EQ(rig.fake.registered.count(SearchHotKey::searchId), 0u);
    EXPECT_EQ(rig.hotKey.shortcut(), std::nullopt);
}

TEST(SearchHotKey, TakenCombinationSetsTheFlagUntilAFreeOneIsRegistered)
{
    HotKeyRig rig;
    rig.fake.taken.insert({keys::Space, KeyShortcut::alt});
    int changed = 0;
    QObject::connect(&rig.hotKey, &SearchHotKey::hasConflictChanged, [&] { ++changed; });

    rig.hotKey.registerShortcut(altSpace);
    EXPECT_TRUE(rig.hotKey.hasConflict());
    EXPECT_EQ(rig.hotKey.shortcut(), altSpace); // kept for the next attempt
    EXPECT_EQ(changed, 1);

    rig.hotKey.registerShortcut(ctrlK);
    EXPECT_FALSE(rig.hotKey.hasConflict());
    EXPECT_EQ(changed, 2);
    rig.press(ctrlK);
    EXPECT_EQ(rig.searchPresses, 1);
}

// A change to a combination another application holds is stored and shown as a conflict, and the old
// combination keeps working until a free one is registered: typed in the field, or recorded.
TEST(SearchHotKey, FailedChangeKeepsTheOldCombinationWorking)
{
    struct Case
    {
        const char* name;
        bool recorded;
    } cases[] = {{"set", false}, {"recorded", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotKeyRig rig;
        rig.hotKey.registerClipboard(altShiftSpace);
        rig.fake.taken.insert({keys::K, KeyShortcut::ctrl});

        if (c.recorded)
            rig.hotKey.suspend();
        rig.hotKey.registerClipboard(ctrlK);
        if (c.recorded)
            rig.hotKey.resume();

        EXPECT_TRUE(rig.hotKey.clipboardHasConflict());
        EXPECT_FALSE(rig.hotKey.hasConflict());
        EXPECT_EQ(rig.hotKey.clipboardShortcut(), ctrlK);
        rig.press(altShiftSpace);
        EXPECT_EQ(rig.clipboardPresses, 1);

        // A free combination then replaces it, and only the new one works.
        rig.hotKey.registerClipboard(altSpace);
        EXPECT_FALSE(rig.hotKey.clipboardHasConflict());
        rig.press(altShiftSpace);
        rig.press(altSpace);
        EXPECT_EQ(rig.clipboardPresses, 2);
        EXPECT_EQ(rig.fake.registered.size(), 1u);
    }
}

TEST(SearchHotKey, ClipboardRegistersOnlyOnceTheHandlerIsInstalled)
{
    FakeHotKeys fake;
    SearchHotKey hotKey(fake);
    fake.taken.insert({keys::Space, KeyShortcut::alt | KeyShortcut::shift});

    hotKey.registerShortcut(altSpace); // the search hot key has no such condition
    hotKey.registerClipboard(altShiftSpace);
    EXPECT_TRUE(fake.registered.contains(SearchHotKey::searchId));
    EXPECT_FALSE(fake.registered.contains(SearchHotKey::clipboardId));
    EXPECT_FALSE(hotKey.clipboardHasConflict());

    hotKey.installHandler();
    hotKey.registerClipboard(altShiftSpace);
    EXPECT_TRUE(hotKey.clipboardHasConflict());
}

TEST(SearchHotKey, PressBeforeTheActionsAreSetRunsNothing)
{
    FakeHotKeys fake;
    SearchHotKey hotKey(fake);
    hotKey.installHandler();
    hotKey.registerShortcut(altSpace);
    fake.press(keys::Space, KeyShortcut::alt); // must not crash
    int presses = 0;
    QObject::connect(&hotKey, &SearchHotKey::pressed, [&] { ++presses; });
    hotKey.fire(7); // any number but the clipboard's is the search action
    EXPECT_EQ(presses, 1);
}

TEST(SearchHotKey, SuspensionStoresShortcutsAndRegistersWhenTheLastRecordingEnds)
{
    HotKeyRig rig;
    rig.hotKey.registerShortcut(altSpace);
    rig.hotKey.registerClipboard(altShiftSpace);
    rig.fake.taken.insert({keys::K, KeyShortcut::ctrl});

    rig.hotKey.suspend();
    rig.hotKey.suspend();
    EXPECT_TRUE(rig.fake.registered.empty());
    rig.press(altSpace);
    EXPECT_EQ(rig.searchPresses, 0);

    const int callsBefore = rig.fake.registerCalls;
    rig.hotKey.registerShortcut(ctrlK); // stored only: no attempt, the flag untouched
    EXPECT_EQ(rig.fake.registerCalls, callsBefore);
    EXPECT_FALSE(rig.hotKey.hasConflict());

    rig.hotKey.resume();
    EXPECT_TRUE(rig.fake.registered.empty()); // one recording still in progress
    rig.hotKey.resume();
    EXPECT_TRUE(rig.hotKey.hasConflict()); // the stored shortcut's attempt sets the flag anew
    rig.press(altShiftSpace);
    EXPECT_EQ(rig.clipboardPresses, 1);

    rig.hotKey.resume(); // never below zero
    EXPECT_EQ(rig.hotKey.suspended(), 0);
}

TEST(SearchHotKey, HistoryTurnedOffDuringARecordingStaysOff)
{
    HotKeyRig rig;
    rig.hotKey.registerClipboard(altShiftSpace);
    rig.hotKey.suspend();
    rig.hotKey.registerClipboard(std::nullopt);
    rig.hotKey.resume();
    EXPECT_FALSE(rig.fake.registered.contains(SearchHotKey::clipboardId));
    EXPECT_FALSE(rig.hotKey.clipboardHasConflict());
}
