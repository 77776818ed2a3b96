#include "platform/x11/X11RecordDecoder.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

using namespace zv;
using Press = X11RecordDecoder::Press;
using Category = X11RecordDecoder::Category;

namespace {

constexpr int XTest = 132;
constexpr unsigned long Ours = 0x400000, Theirs = 0x600000;
constexpr int KeyPressType = 2, KeyReleaseType = 3, ButtonPressType = 4;

// A device event as the server records it (32 bytes, state at byte 28).
std::array<unsigned char, 32> deviceEvent(int type, int detail, quint16 state = 0)
{
    std::array<unsigned char, 32> event {};
    event[0] = type;
    event[1] = detail;
    std::memcpy(event.data() + 28, &state, sizeof state);
    return event;
}

// An XTEST FakeInput request, carried out `delay` ms after it arrives.
std::array<unsigned char, 36> fakeInput(int type, int keyCode, quint32 delay = 0)
{
    std::array<unsigned char, 36> request {};
    request[0] = XTest;
    request[1] = 2;
    request[4] = type;
    request[5] = keyCode;
    std::memcpy(request.data() + 8, &delay, sizeof delay);
    return request;
}

// An XTEST CompareCursor request.
std::array<unsigned char, 12> compareCursor()
{
    std::array<unsigned char, 12> request {};
    request[0] = XTest;
    request[1] = 1;
    return request;
}

struct Decoder : X11RecordDecoder
{
    Decoder()
        : X11RecordDecoder(XTest, Ours)
    { }
    std::optional<Press> device(int type, int detail, quint16 state = 0)
    {
        const auto event = deviceEvent(type, detail, state);
        return decode(Category::FromServer, 0, event.data(), event.size());
    }
    void requested(unsigned long client, int type, int keyCode, quint32 delay = 0)
    {
        const auto request = fakeInput(type, keyCode, delay);
        EXPECT_FALSE(decode(Category::FromClient, client, request.data(), request.size()));
    }
};

} // namespace

TEST(X11RecordDecoder, PressesCausedByOurFakeInputAreOwn)
{
    Decoder decoder;
    decoder.requested(Ours, KeyPressType, 38);
    decoder.requested(Ours, KeyPressType, 38);
    decoder.requested(Ours, KeyReleaseType, 40);
    decoder.requested(Theirs, KeyPressType, 40); // xdotool, for instance
    EXPECT_EQ(decoder.device(KeyPressType, 38), (Press {Press::Kind::Key, 38, 0, true}));
    EXPECT_EQ(decoder.device(KeyPressType, 40), (Press {Press::Kind::Key, 40, 0, false}));
    EXPECT_EQ(decoder.device(KeyPressType, 38), (Press {Press::Kind::Key, 38, 0, true}));
    EXPECT_EQ(decoder.device(KeyPressType, 38), (Press {Press::Kind::Key, 38, 0, false}));

    decoder.requested(Ours, KeyPressType, 38);
    decoder.reset();
    EXPECT_FALSE(decoder.device(KeyPressType, 38)->own);
}

TEST(X11RecordDecoder, ADelayedPressIsCountedOnceWhenItIsCarriedOut)
{
    // The server records a delayed FakeInput when it puts it off and again, with the delay cleared, when it
    // carries it out: one press.
    Decoder decoder;
    decoder.requested(Ours, KeyPressType, 22, 1);
    decoder.requested(Ours, KeyPressType, 22);
    EXPECT_TRUE(decoder.device(KeyPressType, 22)->own);
    EXPECT_FALSE(decoder.device(KeyPressType, 22)->own) << "the user's next Delete taken for ours";
}

TEST(X11RecordDecoder, OurCompareCursorMarksThePointReached)
{
    Decoder decoder;
    const auto mark = compareCursor();
    EXPECT_EQ(decoder.decode(Category::FromClient, Ours, mark.data(), mark.size()),
              (Press {Press::Kind::Mark, 0, 0, true}));
    EXPECT_EQ(decoder.decode(Category::FromClient, Theirs, mark.data(), mark.size()), std::nullopt);
    EXPECT_EQ(decoder.decode(Category::FromClient, Ours, mark.data(), 2), std::nullopt);

    // A mark between our FakeInput and its device event leaves the press ours.
    decoder.requested(Ours, KeyPressType, 22);
    decoder.decode(Category::FromClient, Ours, mark.data(), mark.size());
    EXPECT_TRUE(decoder.device(KeyPressType, 22)->own);
}

TEST(X11RecordDecoder, ReportsKeyPressesAndClicksOnly)
{
    Decoder decoder;
    const quint16 shiftAndSecondGroup = 0x1 | (1 << 13);
    EXPECT_EQ(decoder.device(KeyPressType, 24, shiftAndSecondGroup), (Press {Press::Kind::Key, 24, 0x2001, false}));
    EXPECT_EQ(decoder.device(KeyReleaseType, 24), std::nullopt);
    for (const int button : {1, 2, 3, 8, 9})
        EXPECT_EQ(decoder.device(ButtonPressType, button)->kind, Press::Kind::Click) << button;
    for (const int wheel : {4, 5, 6, 7})
        EXPECT_EQ(decoder.device(ButtonPressType, wheel), std::nullopt) << wheel;

    const auto event = deviceEvent(KeyPressType, 24);
    EXPECT_EQ(decoder.decode(Category::FromServer, 0, event.data(), 16), std::nullopt);
    const auto other = fakeInput(KeyPressType, 24);
    auto wrongOpcode = other;
    wrongOpcode[0] = XTest + 1;
    decoder.decode(Category::FromClient, Ours, wrongOpcode.data(), wrongOpcode.size());
    EXPECT_FALSE(decoder.device(KeyPressType, 24)->own);
}

TEST(X11RecordDecoder, ModifierStateMapsToFlags)
{
    const struct
    {
        unsigned state;
        quint64 flags;
    } cases[] = {
        {0, 0},
        {0x1, keys::ShiftFlag},
        {0x4, keys::CtrlFlag},
        {0x8, keys::AltFlag}, // Mod1
        {0x40, keys::SuperFlag}, // Mod4
        {0x2 | 0x10 | 0x80, 0}, // Caps Lock, Num Lock, level-3 shift
        {0x1 | 0x4 | 0x8 | 0x40, keys::ModifierFlags},
    };
    for (const auto& c : cases)
        EXPECT_EQ(X11RecordDecoder::flagsOfState(c.state), c.flags) << c.state;
}
