#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <set>

using namespace zv::keys;

TEST(KeyCodes, PositionTableIsOneToOne)
{
    std::set<int> virtualCodes, evdevCodes;
    for (const auto& [virtualCode, evdev] : positionTable) {
        EXPECT_TRUE(virtualCodes.insert(virtualCode).second) << "virtual code twice: " << virtualCode;
        EXPECT_TRUE(evdevCodes.insert(evdev).second) << "evdev code twice: " << evdev;
        EXPECT_GT(evdev, 0) << virtualCode;
        EXPECT_EQ(keyCodeForXKeyCode(*xKeyCode(virtualCode)), virtualCode);
    }
}

TEST(KeyCodes, MapsKeysTheEngineUsesToTheirPcPositions)
{
    // X key codes of a PC keyboard under the evdev rules.
    const struct
    {
        int keyCode;
        int xKey;
    } cases[] = {
        {Return, 36}, {Delete, 22},         {LeftArrow, 113},   {V, 55},     {Tab, 23},        {Space, 65},
        {Escape, 9},  {ForwardDelete, 119}, {Ctrl, 37},         {Alt, 64},   {Super, 133},     {Shift, 50},
        {F1, 67},     {F13, 191},           {KeypadEnter, 104}, {Grave, 49}, {IsoSection, 94},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(xKeyCode(c.keyCode), c.xKey) << c.keyCode;
        EXPECT_EQ(keyCodeForXKeyCode(c.xKey), c.keyCode) << c.xKey;
    }
}

TEST(KeyCodes, PcKeysWithoutCounterpartKeepAStableCode)
{
    const int print = 107, pause = 127;
    for (const int xKey : {print, pause}) {
        const int code = keyCodeForXKeyCode(xKey);
        EXPECT_EQ(code, UnmappedKeyBase + xKey);
        EXPECT_EQ(xKeyCode(code), xKey);
    }
    EXPECT_EQ(xKeyCode(52), std::nullopt); // no key at that code
    EXPECT_EQ(xKeyCode(UnmappedKeyBase + 300), std::nullopt);
}
