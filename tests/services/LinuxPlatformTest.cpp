#include "platform/linux/BootTimeScheduler.h"
#include "platform/linux/EtcMachineId.h"
#include "support/LoopbackHttpServer.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <QFile>

#include <gtest/gtest.h>

namespace zv {
namespace {

using test::waitUntil;

TEST(BootTimeScheduler, RunsOneShotAndRepeatingTimersAndHonoursCancel)
{
    BootTimeScheduler scheduler;
    int once = 0, repeated = 0, cancelled = 0;
    scheduler.after(0.01, [&] { ++once; });
    const auto repeating = scheduler.every(0.005, [&] { ++repeated; });
    const auto dropped = scheduler.after(0.01, [&] { ++cancelled; });
    scheduler.cancel(dropped);
    ASSERT_TRUE(waitUntil([&] { return once == 1 && repeated >= 3; }, 5000));
    scheduler.cancel(repeating);
    const int afterCancel = repeated;
    waitUntil([] { return false; }, 50);
    EXPECT_EQ(once, 1);
    EXPECT_EQ(cancelled, 0);
    EXPECT_EQ(repeated, afterCancel);
}

TEST(BootTimeScheduler, TaskMayCancelItsOwnRepeatingTimer)
{
    BootTimeScheduler scheduler;
    int runs = 0;
    Scheduler::TimerId id = 0;
    id = scheduler.every(0.002, [&] {
        ++runs;
        scheduler.cancel(id);
    });
    ASSERT_TRUE(waitUntil([&] { return runs == 1; }, 5000));
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(runs, 1);
}

TEST(BootTimeScheduler, ElapsedCountsOnTheBootClock)
{
    BootTimeScheduler scheduler;
    const double a = scheduler.elapsed();
    EXPECT_GT(a, 0);
    EXPECT_GE(scheduler.elapsed(), a);
}

TEST(EtcMachineId, DerivesOneStableIdThatIsNotTheMachineId)
{
    const QByteArray raw = "0123456789abcdef0123456789abcdef";
    const auto id = EtcMachineId::derive(raw + '\n');
    ASSERT_TRUE(id);
    EXPECT_EQ(id->size(), 64);
    EXPECT_FALSE(id->contains(QString::fromLatin1(raw)));
    EXPECT_EQ(EtcMachineId::derive("  0123456789ABCDEF0123456789abcdef \n"), id);
    EXPECT_NE(EtcMachineId::derive("0123456789abcdef0123456789abcdee"), id);
}

TEST(EtcMachineId, RejectsWhatIsNotAMachineId)
{
    for (const QByteArray& bad : {QByteArray(), QByteArray("uninitialized\n"), QByteArray(31, 'a'), QByteArray(33, 'a'),
                                  QByteArray("0123456789abcdef0123456789abcdeg")}) {
        SCOPED_TRACE(bad.constData());
        EXPECT_FALSE(EtcMachineId::derive(bad));
    }
}

TEST(EtcMachineId, ReadsTheFirstUsableFile)
{
    test::TempDir dir;
    QFile empty(dir.file(QStringLiteral("empty")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    QFile good(dir.file(QStringLiteral("good")));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("fedcba9876543210fedcba9876543210\n");
    good.close();
    EtcMachineId reader({dir.file(QStringLiteral("missing")), empty.fileName(), good.fileName()});
    EXPECT_EQ(reader.appSpecificId(), EtcMachineId::derive("fedcba9876543210fedcba9876543210"));
    EXPECT_FALSE(EtcMachineId({dir.file(QStringLiteral("missing"))}).appSpecificId());
}

} // namespace
} // namespace zv
