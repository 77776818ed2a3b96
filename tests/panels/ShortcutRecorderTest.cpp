#include "panels/ShortcutRecorder.h"

#include "panels/SearchHotKey.h"
#include "support/Child.h"
#include "support/FakeHotKeys.h"
#include "support/FakeSound.h"
#include "uikit/UXTheme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;

namespace {

constexpr quint64 alt = KeyShortcut::alt;
constexpr quint64 super = KeyShortcut::super;
constexpr quint64 shift = KeyShortcut::shift;
constexpr quint64 ctrl = KeyShortcut::ctrl;

struct ControlRig
{
    explicit ControlRig(QWidget* parent = nullptr)
        : control(hotKey, sound, nullptr, parent)
    {
        UXTheme::shared().apply(UXTheme::Choice::Light, false);
        hotKey.installHandler();
        hotKey.registerShortcut(KeyShortcut {keys::Space, alt});
        // The owner as the preferences are: stores, registers, and shows the stored value.
        QObject::connect(&control, &ShortcutRecorder::edited, &control,
                         [this](const std::optional<KeyShortcut>& value) {
                             stored = value;
                             hotKey.registerShortcut(value);
                             control.setShortcut(value);
                         });
        control.setShortcut(KeyShortcut {keys::Space, alt});
    }
    FakeHotKeys fake;
    FakeSound sound;
    SearchHotKey hotKey {fake};
    ShortcutRecorder control;
    std::optional<std::optional<KeyShortcut>> stored;

    ShortcutRecordButton* recordButton() { return child<ShortcutRecordButton>(control, "recordButton"); }
    QToolButton* removeButton() { return child<QToolButton>(control, "removeShortcut"); }
    void clickRecord() { QTest::mouseClick(recordButton(), Qt::LeftButton); }
};

} // namespace

TEST(ShortcutRecorder, ShowsTheShortcutRecordingAndConflict)
{
    const UXColors colors = UXTheme::shared().colors();
    struct Case
    {
        const char* name;
        std::optional<KeyShortcut> shortcut;
        bool conflict;
        bool recording;
        QString label;
        QColor labelColor;
        QFont::Weight weight;
        QColor border;
        double borderWidth;
        bool removable;
    };
    QColor idleBorder = colors.secondaryText;
    idleBorder.setAlphaF(0.35f);
    const QColor orange(0xFF, 0x95, 0x00);
    const KeyShortcut space {keys::Space, alt};
    const Case cases[] = {
        {"none", std::nullopt, false, false, "Record Shortcut", colors.secondaryText, QFont::Normal, idleBorder, 1,
         false},
        {"set", space, false, false, "Alt+Space", colors.text, QFont::Medium, idleBorder, 1, true},
        {"set, in conflict", space, true, false, "Alt+Space", colors.text, QFont::Medium, orange, 1, true},
        {"recording, in conflict", space, true, true, "Type shortcut…", colors.accent, QFont::Normal, colors.accent, 2,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlRig rig;
        rig.control.setShortcut(c.shortcut);
        rig.control.setHasConflict(c.conflict);
        if (c.recording)
            rig.clickRecord();
        const ShortcutRecordButton& button = *rig.recordButton();
        EXPECT_EQ(rig.control.labelText(), c.label);
        EXPECT_EQ(button.labelColor(), c.labelColor);
        EXPECT_EQ(button.labelFont().weight(), c.weight);
        EXPECT_EQ(button.borderColor(), c.border);
        EXPECT_EQ(button.borderWidth(), c.borderWidth);
        EXPECT_EQ(rig.removeButton()->isEnabled(), c.removable);
        EXPECT_GE(button.sizeHint().width(), ShortcutRecordButton::minimumWidth);
        EXPECT_EQ(button.toolTip(),
                  c.conflict ? "Another app already uses this shortcut."
                             : "Click, then press the new shortcut. Esc cancels, Backspace clears.");
    }
}

TEST(ShortcutRecorder, RecordsWhileTheHotKeysAreSuspended)
{
    ControlRig rig;
    rig.clickRecord();
    EXPECT_TRUE(rig.control.isRecording());
    EXPECT_TRUE(rig.fake.registered.empty()) << "pressing the current shortcut is recorded, not a panel opened";

    rig.control.recorder().handleKey(keys::V, alt | super);
    EXPECT_EQ(rig.stored, std::optional<KeyShortcut>(KeyShortcut {keys::V, 0xc0000}));
    EXPECT_FALSE(rig.control.isRecording());
    EXPECT_EQ(rig.fake.registered.at(SearchHotKey::searchId), FakeHotKeys::Combination(keys::V, 0xc0000));
    EXPECT_EQ(rig.control.labelText(), (KeyShortcut {keys::V, 0xc0000}.text(nullptr)));

    // A second click while recording stops without a change.
    rig.stored.reset();
    rig.clickRecord();
    rig.clickRecord();
    EXPECT_FALSE(rig.control.isRecording());
    EXPECT_FALSE(rig.stored.has_value());
}

TEST(ShortcutRecorder, RemoveClearsAndLeavingThePageEndsARecording)
{
    ControlRig rig;
    rig.control.show();
    QTest::mouseClick(rig.removeButton(), Qt::LeftButton);
    ASSERT_TRUE(rig.stored.has_value());
    EXPECT_EQ(*rig.stored, std::nullopt);
    EXPECT_EQ(rig.control.labelText(), "Record Shortcut");
    EXPECT_FALSE(rig.removeButton()->isEnabled()) << "nothing left to remove";

    rig.control.setShortcut(KeyShortcut {keys::F5, shift});
    rig.clickRecord();
    EXPECT_EQ(rig.hotKey.suspended(), 1);
    rig.control.hide();
    EXPECT_FALSE(rig.control.isRecording());
    EXPECT_EQ(rig.hotKey.suspended(), 0);
}

// A user without a mouse: Tab reaches the record button (its ring shows) and then the remove button; Space or Return
// starts a recording that holds the keyboard, so that no window manager takes the combination; Escape cancels it,
// Backspace clears the shortcut and any combination with Ctrl or Alt is recorded.
TEST(ShortcutRecorder, WorksFromTheKeyboardAlone)
{
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* before = new QLineEdit;
    column->addWidget(before);
    ControlRig rig(&window);
    column->addWidget(&rig.control);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ShortcutRecordButton* record = rig.recordButton();

    const QColor accent = UXTheme::shared().colors().accent;
    const auto ringShown = [&] {
        const QImage picture = record->grab().toImage();
        // Beside the surface's left edge, half way down: inside the room kept for the ring.
        const QColor c = picture.pixelColor(QPoint(1, record->height() / 2) * picture.devicePixelRatio());
        return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                std::abs(c.blue() - accent.blue()) <
            60 &&
            c.alpha() > 200;
    };
    before->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ringShown());
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_TRUE(record->hasFocus()) << "Tab passed the record button by";
    EXPECT_TRUE(ringShown());
    QTest::keyClick(record, Qt::Key_Tab);
    EXPECT_TRUE(rig.removeButton()->hasFocus()) << "Tab passed the remove button by";
    QTest::keyClick(rig.removeButton(), Qt::Key_Backtab);
    ASSERT_TRUE(record->hasFocus());

    struct Case
    {
        const char* name;
        Qt::Key start;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::optional<std::optional<KeyShortcut>> stored; // none: nothing handed to the owner
    };
    const Case cases[] = {
        {"Space, then Escape cancels", Qt::Key_Space, Qt::Key_Escape, Qt::NoModifier, std::nullopt},
        {"Return, then Backspace clears", Qt::Key_Return, Qt::Key_Backspace, Qt::NoModifier,
         std::optional<KeyShortcut>()},
        {"Return, then Ctrl+Alt+K is recorded", Qt::Key_Return, Qt::Key_K, Qt::ControlModifier | Qt::AltModifier,
         KeyShortcut {keys::K, ctrl | alt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rig.control.setShortcut(KeyShortcut {keys::Space, alt});
        rig.stored.reset();
        QTest::keyClick(record, c.start);
        ASSERT_TRUE(rig.control.isRecording());
        EXPECT_EQ(QWidget::keyboardGrabber(), record) << "the keyboard is not held while recording";
        QTest::keyClick(record, c.key, c.modifiers);
        EXPECT_FALSE(rig.control.isRecording());
        EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << "the keyboard stayed held";
        EXPECT_EQ(rig.stored, c.stored);
        EXPECT_TRUE(record->hasFocus());
    }
}

// With the history off its shortcut's recorder is off too, and looks it: drawn at half strength.
TEST(ShortcutRecorder, LooksDimmedWhenOff)
{
    ControlRig rig;
    rig.control.show();
    const auto darkest = [&] {
        const QImage picture = rig.recordButton()->grab().toImage();
        int value = 255;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                value = std::min(value, picture.pixelColor(x, y).lightness());
        return value;
    };
    const int live = darkest();
    rig.control.setEnabled(false);
    EXPECT_GT(darkest(), live + 60);
}
