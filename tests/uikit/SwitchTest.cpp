#include "KitFixture.h"

#include "support/ManualScheduler.h"
#include "uikit/UXButton.h"
#include "uikit/UXSwitch.h"
#include "uikit/UXToggleRow.h"

#include <QApplication>
#include <QTest>

#include <cmath>

using namespace zv;
using zv::test::KitTest;
using zv::test::ManualScheduler;

namespace {

class Switch : public KitTest
{
};

} // namespace

TEST_F(Switch, ClickFlipsTheValueAtOnceAndSlidesTheKnobOverAFifteenthOfASecondEasingOut)
{
    ManualScheduler clock;
    UXSwitch toggle(nullptr, &clock);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 2);
    toggle.click();
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_TRUE(toggle.isAnimating());

    // Ease-out: at each frame the knob is past where a straight line would have it, and it stops at 14 once
    // 0.15 s have passed.
    double last = 2;
    double now = 0;
    for (int frame = 1; frame <= 8; ++frame) {
        const double at = frame * UXSwitch::frameInterval + 1e-6;
        SCOPED_TRACE(at);
        clock.advance(at - now);
        now = at;
        const double linear = 2 + 12 * (frame * UXSwitch::frameInterval / UXSwitch::duration);
        EXPECT_GT(toggle.knobPosition(), linear);
        EXPECT_LT(toggle.knobPosition(), 14);
        EXPECT_GT(toggle.knobPosition(), last);
        last = toggle.knobPosition();
    }
    clock.advance(UXSwitch::duration + 0.01 - now);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 14);
    EXPECT_FALSE(toggle.isAnimating());
    EXPECT_EQ(clock.pendingCount(), 0);

    toggle.click();
    EXPECT_FALSE(toggle.isChecked());
    clock.advance(0.075);
    EXPECT_LT(toggle.knobPosition(), 8);
    clock.advance(0.1);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 2);
}

TEST_F(Switch, ReversingMidwayStartsFromWhereTheKnobIs)
{
    ManualScheduler clock;
    UXSwitch toggle(nullptr, &clock);
    toggle.click();
    clock.advance(0.05);
    const double midway = toggle.knobPosition();
    toggle.click();
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), midway);
    clock.advance(UXSwitch::duration + 0.02);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 2);
}

TEST_F(Switch, ValueSetFromCodeShowsAtOnce)
{
    ManualScheduler clock;
    UXSwitch toggle(nullptr, &clock);
    toggle.setChecked(true);
    EXPECT_DOUBLE_EQ(toggle.knobPosition(), 14);
    EXPECT_FALSE(toggle.isAnimating());
}

TEST_F(Switch, PaddingAroundTheTrackIsPartOfTheTapArea)
{
    ManualScheduler clock;
    UXSwitch toggle(nullptr, &clock);
    laidOut(&toggle, toggle.sizeHint());
    EXPECT_EQ(toggle.size(), QSize(34, 28));
    const QPoint taps[] = {{1, 14}, {17, 2}, {33, 27}};
    bool expected = false;
    for (const QPoint& at : taps) {
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, at);
        expected = !expected;
        EXPECT_EQ(toggle.isChecked(), expected);
    }
}

TEST_F(Switch, DisabledToggleRowIgnoresTapsAndTheSwitchTakesTheRowLabelAsName)
{
    UXToggleRow row(QStringLiteral("Play a sound"));
    laidOut(&row, {400, 60});
    row.setEnabled(false);
    QTest::mouseClick(row.toggle(), Qt::LeftButton, {}, QPoint(17, 14));
    EXPECT_FALSE(row.isOn());
    EXPECT_EQ(row.toggle()->accessibleName(), QStringLiteral("Play a sound"));
}

namespace {

class Flag : public QObject
{
    Q_OBJECT
public:
    bool value() const { return m_value; }
    void setValue(bool v)
    {
        if (v == m_value)
            return;
        m_value = v;
        Q_EMIT valueChanged();
    }
Q_SIGNALS:
    void valueChanged();

private:
    bool m_value = false;
};

} // namespace

TEST_F(Switch, BoundRowFollowsTheSourceAndWritesBack)
{
    Flag flag;
    UXToggleRow row(QStringLiteral("Enabled"));
    row.bind(&flag, &Flag::value, &Flag::valueChanged, &Flag::setValue);
    EXPECT_FALSE(row.isOn());
    flag.setValue(true);
    EXPECT_TRUE(row.isOn());
    row.toggle()->click();
    EXPECT_FALSE(flag.value());
}

TEST_F(Switch, BorderedButtonColoursPerAppearanceAndRole)
{
    struct Case
    {
        bool dark;
        quint32 fill, border, pressed;
    };
    const Case cases[] = {{false, 0xFFFFFF, 0xD8D8DE, 0xECECF0}, {true, 0x2A2A2C, 0x424245, 0x38383A}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dark);
        UXTheme::shared().apply(c.dark ? UXTheme::Choice::Dark : UXTheme::Choice::Light, false);
        UXButton button(QStringLiteral("Choose…"));
        EXPECT_EQ(quint32(button.fillColor().rgb()) & 0xFFFFFF, c.fill);
        EXPECT_EQ(quint32(button.borderColor().rgb()) & 0xFFFFFF, c.border);
        button.setDown(true);
        EXPECT_EQ(quint32(button.fillColor().rgb()) & 0xFFFFFF, c.pressed);
        EXPECT_EQ(button.labelColor(), UXTheme::shared().colors().text);
        button.setRole(UXButton::Role::Destructive);
        EXPECT_EQ(button.labelColor(), UXTheme::shared().colors().destructive);
        button.setPrimary(true);
        EXPECT_EQ(button.fillColor(), UXTheme::shared().colors().accentFill);
        EXPECT_EQ(button.borderColor().alpha(), 0);
        EXPECT_EQ(button.labelColor(), UXTheme::shared().colors().onAccent);
    }
}

TEST_F(Switch, ButtonKeepsItsIdealSizeForALongTitle)
{
    UXButton shortButton(QStringLiteral("OK"));
    UXButton longButton(QStringLiteral("Choose a Folder for the Settings Sync…"));
    EXPECT_EQ(shortButton.sizeHint().height(), 30);
    EXPECT_GT(longButton.sizeHint().width(), shortButton.sizeHint().width() + 200);
    EXPECT_EQ(longButton.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

#include "SwitchTest.moc"

// Tabbing onto a switch draws a ring in the accent colour just outside its track; the switch that lost the focus
// shows none.
TEST_F(Switch, FocusedSwitchShowsARingInTheAccentColour)
{
    QWidget window;
    auto* first = new UXSwitch(&window);
    auto* second = new UXSwitch(&window);
    second->move(0, 40);
    window.resize(60, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QColor accent = UXTheme::shared().colors().accent;
    // Left of the track's middle, right of its end and above its middle: where the ring runs.
    const QPoint ringPoints[] = {QPoint(1, 14), QPoint(33, 14), QPoint(17, 4)};
    const auto ringShown = [&](UXSwitch* control) {
        const QImage picture = control->grab().toImage();
        for (const QPoint& p : ringPoints) {
            const QColor c = picture.pixelColor(p * picture.devicePixelRatio());
            if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                        std::abs(c.blue() - accent.blue()) >
                    60 ||
                c.alpha() < 200)
                return false;
        }
        return true;
    };
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(ringShown(first));
    EXPECT_FALSE(ringShown(second));

    second->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ringShown(first));
    EXPECT_TRUE(ringShown(second));
}

// The kit's push button shows the keyboard in the same accent ring, inside its edge, and Return or Space presses it.
TEST_F(Switch, FocusedButtonShowsARingAndReturnOrSpacePressesIt)
{
    QWidget window;
    auto* first = new UXButton(QStringLiteral("Customize"), &window);
    auto* second = new UXButton(QStringLiteral("Get Started"), &window);
    second->move(0, 40);
    window.resize(200, 80);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const QColor accent = UXTheme::shared().colors().accent;
    const auto ringShown = [&](UXButton* control) {
        const QImage picture = control->grab().toImage();
        // Half way down the left edge and half way along the top edge, where only the border runs otherwise.
        for (const QPoint& p : {QPoint(1, control->height() / 2), QPoint(control->width() / 2, 1)}) {
            const QColor c = picture.pixelColor(p * picture.devicePixelRatio());
            if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                    std::abs(c.blue() - accent.blue()) >
                60)
                return false;
        }
        return true;
    };
    second->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ringShown(first));
    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(ringShown(first));
    EXPECT_FALSE(ringShown(second));

    int pressed = 0;
    QObject::connect(first, &QAbstractButton::clicked, [&] { ++pressed; });
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
        QTest::keyClick(first, key);
    EXPECT_EQ(pressed, 3);
    first->setEnabled(false);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(pressed, 3) << "a disabled button was pressed";
}
