#include "platform/portal/PortalRemoteKeyboard.h"

#include "StandInRemoteDesktop.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

using namespace zv;
using namespace zv::test;
using State = RemoteKeyboard::State;

namespace {

struct Rig
{
    explicit Rig(bool withPortal = true)
    {
        if (!bus.isUp())
            return;
        if (withPortal)
            portal = std::make_unique<StandInRemoteDesktop>(bus.connect("portal"));
        keyboard = std::make_unique<PortalRemoteKeyboard>(bus.connect("program"));
        QObject::connect(keyboard.get(), &RemoteKeyboard::restoreTokenReceived,
                         [this](const QString& token) { tokens.append(token); });
    }

    // Connects and waits for the desktop's last word.
    State connect(const QString& restoreToken = {})
    {
        keyboard->connectKeyboard(restoreToken);
        EXPECT_EQ(keyboard->state(), State::Connecting);
        waitUntil([this] { return keyboard->state() != State::Connecting; });
        return keyboard->state();
    }

    PrivateBus bus;
    std::unique_ptr<StandInRemoteDesktop> portal;
    std::unique_ptr<PortalRemoteKeyboard> keyboard;
    QStringList tokens;
};

} // namespace

TEST(PortalRemoteKeyboard, ConsentGivesTheKeyboardAndATokenForTheNextStart)
{
    Rig rig;
    ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
    ASSERT_EQ(rig.connect(), State::Ready);
    ASSERT_EQ(rig.portal->selectOptions.size(), 1);
    const QVariantMap& asked = rig.portal->selectOptions[0];
    EXPECT_EQ(asked.value("types").toUInt(), 1u); // the keyboard alone
    EXPECT_EQ(asked.value("persist_mode").toUInt(), 2u); // until the user revokes it
    EXPECT_FALSE(asked.contains("restore_token"));
    EXPECT_EQ(rig.tokens, QStringList {"token-from-the-portal"});

    ASSERT_TRUE(rig.keyboard->postPaste());
    ASSERT_TRUE(waitUntil([&] { return rig.portal->keysyms.size() == 4; }));
    const QList<std::pair<int, uint>> shiftInsert {{0xffe1, 1}, {0xff63, 1}, {0xff63, 0}, {0xffe1, 0}};
    EXPECT_EQ(rig.portal->keysyms, shiftInsert);
}

TEST(PortalRemoteKeyboard, AStoredTokenIsHandedBack)
{
    Rig rig;
    ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
    ASSERT_EQ(rig.connect("token-of-last-start"), State::Ready);
    ASSERT_EQ(rig.portal->selectOptions.size(), 1);
    EXPECT_EQ(rig.portal->selectOptions[0].value("restore_token").toString(), "token-of-last-start");
}

TEST(PortalRemoteKeyboard, RefusalsAndAMissingPortalLeaveNoKeyboard)
{
    const struct
    {
        const char* name;
        bool portal;
        uint startResponse;
        uint devices;
        State state;
    } cases[] = {
        {"the user cancels the dialog", true, 1, 1, State::Refused},
        {"the user grants no keyboard", true, 0, 0, State::Refused},
        {"the portal fails", true, 2, 1, State::Unavailable},
        {"no portal on the bus", false, 0, 1, State::Unavailable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.portal);
        ASSERT_TRUE(rig.bus.isUp()) << "dbus-daemon did not start";
        if (c.portal) {
            rig.portal->startResponse = c.startResponse;
            rig.portal->devicesGranted = c.devices;
        }
        EXPECT_EQ(rig.connect(), c.state);
        EXPECT_TRUE(rig.tokens.isEmpty());
        EXPECT_FALSE(rig.keyboard->postPaste());
        if (rig.portal) {
            EXPECT_TRUE(rig.portal->keysyms.isEmpty());
        }
    }
}
