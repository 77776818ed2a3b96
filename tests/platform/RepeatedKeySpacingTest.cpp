#include "platform/x11/RepeatedKeySpacing.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zv;

namespace {

struct Event
{
    int key;
    bool down;
};

} // namespace

TEST(RepeatedKeySpacing, OnlyAPressRightAfterTheReleaseOfTheSameKeyWaits)
{
    constexpr int Delete = 22, Shift = 50, A = 38;
    const struct
    {
        const char* name;
        std::vector<Event> events;
        std::vector<unsigned long> delays;
    } cases[] = {
        {"Delete four times",
         {{Delete, true}, {Delete, false}, {Delete, true}, {Delete, false}, {Delete, true}},
         {0, 0, RepeatedKeySpacing::Delay, 0, RepeatedKeySpacing::Delay}},
        {"other keys between", {{A, true}, {A, false}, {Delete, true}, {Delete, false}, {A, true}}, {0, 0, 0, 0, 0}},
        {"a chord between",
         {{A, true}, {A, false}, {Shift, true}, {A, true}, {A, false}, {Shift, false}},
         {0, 0, 0, 0, 0, 0}},
        {"a press of a key still down", {{A, true}, {A, true}}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RepeatedKeySpacing spacing;
        std::vector<unsigned long> delays;
        for (const Event& e : c.events)
            delays.push_back(spacing.delayBefore(e.key, e.down));
        EXPECT_EQ(delays, c.delays);
    }
}
