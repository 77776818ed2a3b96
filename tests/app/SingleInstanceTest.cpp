#include "app/SingleInstance.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace zv;

TEST(SingleInstance, SecondLaunchReachesTheRunningCopy)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("app.socket"));
    SingleInstance first(path);
    ASSERT_TRUE(first.claim()) << first.errorText().toStdString();
    int reopened = 0;
    QObject::connect(&first, &SingleInstance::reopenRequested, [&] { ++reopened; });

    SingleInstance second(path);
    EXPECT_FALSE(second.claim());
    // The message crosses a real socket: let the event loop deliver it (bounded, no fixed sleep).
    QDeadlineTimer deadline(5000);
    while (reopened == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(reopened, 1);
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFile::Permissions());
}

TEST(SingleInstance, StaleSocketFromACrashedCopyIsReplaced)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("app.socket"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    SingleInstance instance(path);
    EXPECT_TRUE(instance.claim()) << instance.errorText().toStdString();
}
