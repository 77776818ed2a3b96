#include "panels/ShortcutKeyRecorder.h"

#include "panels/AlertSound.h"
#include "panels/SearchHotKey.h"
#include "panels/ShortcutKeyRules.h"
#include "support/FakeHotKeys.h"
#include "support/FakeSound.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;
using ShortcutKeyRules::Decision;
using ShortcutKeyRules::Outcome;

namespace {

constexpr quint64 shift = KeyShortcut::shift;
constexpr quint64 super = KeyShortcut::super;
constexpr quint64 alt = KeyShortcut::alt;
constexpr quint64 ctrl = KeyShortcut::ctrl;
constexpr quint64 capsLock = 0x10000;
constexpr quint64 function = 0x800000;

Decision record(int keyCode, quint64 modifiers)
{
    return {Outcome::Record, KeyShortcut {quint32(keyCode), modifiers}};
}

struct RecorderRig
{
    RecorderRig()
    {
        QObject::connect(&hotKey, &SearchHotKey::pressed, [this] { ++panelOpened; });
        hotKey.installHandler();
        hotKey.registerShortcut(KeyShortcut {keys::Space, alt});
        hotKey.registerClipboard(KeyShortcut {keys::Space, alt | shift});
    }
    // The owner of the binding: stores the shortcut and registers it, as the preferences do.
    ShortcutKeyRecorder::Action storeSearchShortcut()
    {
        return [this](const std::optional<KeyShortcut>& s) {
            stored = s;
            hotKey.registerShortcut(s);
        };
    }

    FakeHotKeys fake;
    FakeSound sound;
    SearchHotKey hotKey {fake};
    std::optional<std::optional<KeyShortcut>> stored;
    int panelOpened = 0;
};

} // namespace

TEST(ShortcutKeyRules, DecidesEachKey)
{
    const struct
    {
        const char* name;
        int keyCode;
        quint64 flags;
        Decision expected;
    } cases[] = {
        {"Alt-Super-V", keys::V, alt | super, record(keys::V, 0xc0000)},
        {"Ctrl-Shift-K keeps Shift", keys::K, ctrl | shift, record(keys::K, ctrl | shift)},
        {"Caps Lock and Function bits are dropped", keys::K, ctrl | capsLock | function, record(keys::K, ctrl)},
        {"F5 alone", keys::F5, 0, record(keys::F5, 0)},
        {"Shift-F5", keys::F5, shift, record(keys::F5, shift)},
        {"F20 alone", keys::F20, 0, record(keys::F20, 0)},
        {"A alone is refused", keys::A, 0, {Outcome::Refuse, std::nullopt}},
        {"Shift-A is refused", keys::A, shift, {Outcome::Refuse, std::nullopt}},
        {"Caps Lock does not make A a shortcut", keys::A, capsLock, {Outcome::Refuse, std::nullopt}},
        {"Delete clears", keys::Delete, 0, {Outcome::Clear, std::nullopt}},
        {"Forward Delete clears", keys::ForwardDelete, capsLock, {Outcome::Clear, std::nullopt}},
        {"Escape cancels", keys::Escape, 0, {Outcome::Cancel, std::nullopt}},
        {"Ctrl-Delete is a shortcut", keys::Delete, ctrl, record(keys::Delete, ctrl)},
        {"Alt-Escape is a shortcut", keys::Escape, alt, record(keys::Escape, alt)},
        {"Shift-Delete is refused", keys::Delete, shift, {Outcome::Refuse, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortcutKeyRules::decide(c.keyCode, c.flags), c.expected);
    }
}

TEST(ShortcutKeyRules, MapsQtKeyEventsToSystemKeys)
{
    // X key code 55 is the key at the V position, whatever the layout makes it type.
    const QKeyEvent fromX(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, 55, 0, 0);
    EXPECT_EQ(ShortcutKeyRules::keyCodeFor(fromX), keys::V);
    const QKeyEvent withoutScanCode(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(ShortcutKeyRules::keyCodeFor(withoutScanCode), keys::F5);
    const QKeyEvent unknown(QEvent::KeyPress, Qt::Key_LaunchMail, Qt::NoModifier);
    EXPECT_EQ(ShortcutKeyRules::keyCodeFor(unknown), std::nullopt);

    EXPECT_EQ(ShortcutKeyRules::flagsFor(Qt::ControlModifier), ctrl);
    EXPECT_EQ(ShortcutKeyRules::flagsFor(Qt::MetaModifier), super);
    EXPECT_EQ(ShortcutKeyRules::flagsFor(Qt::AltModifier | Qt::ShiftModifier), alt | shift);
    EXPECT_EQ(ShortcutKeyRules::flagsFor(Qt::KeypadModifier), 0u);
}

TEST(ShortcutKeyRecorder, RecordingSuspendsTheHotKeysAndRegistersTheNewShortcutAtTheEnd)
{
    RecorderRig rig;
    ShortcutKeyRecorder recorder(rig.hotKey, rig.sound);
    recorder.start(rig.storeSearchShortcut());
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(rig.fake.registered.empty());

    rig.fake.press(keys::Space, alt); // the current shortcut does not open the panel
    EXPECT_EQ(rig.panelOpened, 0);
    recorder.handleKey(keys::Space, alt); // it is recorded like any other key

    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(rig.stored, std::optional<KeyShortcut>(KeyShortcut {keys::Space, alt}));
    EXPECT_EQ(rig.hotKey.suspended(), 0);
    EXPECT_EQ(rig.fake.registered.size(), 2u);
    rig.fake.press(keys::Space, alt);
    EXPECT_EQ(rig.panelOpened, 1);
}

TEST(ShortcutKeyRecorder, ConflictIsCheckedWhenTheRecordingEnds)
{
    RecorderRig rig;
    rig.fake.taken.insert({keys::K, ctrl});
    ShortcutKeyRecorder recorder(rig.hotKey, rig.sound);
    recorder.start(rig.storeSearchShortcut());
    recorder.handleKey(keys::K, ctrl);
    EXPECT_TRUE(rig.hotKey.hasConflict());
}

TEST(ShortcutKeyRecorder, KeyRulesDriveTheRecording)
{
    const struct
    {
        const char* name;
        int keyCode;
        quint64 flags;
        bool stillRecording;
        std::optional<std::optional<KeyShortcut>> stored;
        int beeps;
    } cases[] = {
        {"refused key beeps and goes on", keys::A, shift, true, std::nullopt, 1},
        {"Escape ends and keeps the old shortcut", keys::Escape, 0, false, std::nullopt, 0},
        {"Delete removes the shortcut", keys::Delete, 0, false, std::optional<KeyShortcut>(), 0},
        {"accepted key is stored", keys::F5, 0, false, std::optional<KeyShortcut>(KeyShortcut {keys::F5, 0}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderRig rig;
        ShortcutKeyRecorder recorder(rig.hotKey, rig.sound);
        recorder.start(rig.storeSearchShortcut());
        recorder.handleKey(c.keyCode, c.flags);
        EXPECT_EQ(recorder.isRecording(), c.stillRecording);
        EXPECT_EQ(rig.stored, c.stored);
        EXPECT_EQ(rig.sound.played.size(), c.beeps);
        EXPECT_EQ(rig.fake.registered.empty(), c.stillRecording);
    }
}

TEST(ShortcutKeyRecorder, HotKeysComeBackOnlyWhenTheLastRecordingEnds)
{
    RecorderRig rig;
    auto first = std::make_unique<ShortcutKeyRecorder>(rig.hotKey, rig.sound);
    ShortcutKeyRecorder second(rig.hotKey, rig.sound);
    first->start(rig.storeSearchShortcut());
    first->start(rig.storeSearchShortcut()); // restarting does not count twice
    second.start([](const std::optional<KeyShortcut>&) {});
    EXPECT_EQ(rig.hotKey.suspended(), 2);

    first.reset(); // the control goes away, e.g. the settings page is left
    EXPECT_TRUE(rig.fake.registered.empty());
    second.stop();
    second.stop();
    EXPECT_EQ(rig.hotKey.suspended(), 0);
    EXPECT_EQ(rig.fake.registered.size(), 2u);
}

TEST(ShortcutKeyRecorder, TakesEveryKeyPressOfTheApplicationWhileRecording)
{
    RecorderRig rig;
    ShortcutKeyRecorder recorder(rig.hotKey, rig.sound);
    QLineEdit field;
    recorder.start(rig.storeSearchShortcut());

    QKeyEvent controlDown(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(&field, &controlDown); // a modifier alone waits for its key
    EXPECT_TRUE(recorder.isRecording());
    QKeyEvent plainA(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&field, &plainA);
    EXPECT_TRUE(field.text().isEmpty()); // refused, and still consumed
    EXPECT_EQ(rig.sound.played, QStringList {alertSoundName});
    QKeyEvent ctrlK(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier);
    QApplication::sendEvent(&field, &ctrlK);

    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(rig.stored, std::optional<KeyShortcut>(KeyShortcut {keys::K, ctrl}));
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    QApplication::sendEvent(&field, &typed);
    EXPECT_EQ(field.text(), "b"); // keys reach the application again
}
