#include "support/ManualScheduler.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace zv;
using zv::test::ManualScheduler;

TEST(ManualScheduler, RunsTimersInDueOrderAsTimeAdvances)
{
    ManualScheduler s;
    QStringList log;
    s.after(0.35, [&] { log << QStringLiteral("restore"); });
    s.after(0.03, [&] { log << QStringLiteral("insert"); });
    const auto tick = s.every(0.1, [&] { log << QStringLiteral("tick"); });
    s.after(0.03, [&] { log << QStringLiteral("second at same time"); });

    s.advance(0.02);
    EXPECT_TRUE(log.isEmpty());
    s.advance(0.1 + 0.2); // decimal sums still reach timers due at 0.3
    EXPECT_EQ(log, (QStringList {"insert", "second at same time", "tick", "tick", "tick"}));
    s.cancel(tick);
    log.clear();
    s.advance(10);
    EXPECT_EQ(log, QStringList {"restore"});
    EXPECT_EQ(s.pendingCount(), 0);
}

TEST(ManualScheduler, TasksMayScheduleAndCancelDuringAdvance)
{
    ManualScheduler s;
    const Date start = s.now();
    int runs = 0;
    Scheduler::TimerId later = 0;
    s.after(1, [&] {
        ++runs;
        later = s.after(1, [&] { ++runs; });
    });
    s.advance(2.5);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(s.now(), start.plus(2.5));
    EXPECT_FALSE(s.isPending(later));

    const auto cancelled = s.after(1, [&] { ++runs; });
    s.after(0.5, [&] { s.cancel(cancelled); });
    s.advance(5);
    EXPECT_EQ(runs, 2);
}
