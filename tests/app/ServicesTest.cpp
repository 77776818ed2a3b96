#include "app/Services.h"
#include "core/Defaults.h"
#include "platform/Pasteboard.h"
#include "services/InstallCountSettingsSection.h"
#include "services/Review.h"
#include "services/ReviewWindow.h"
#include "services/StarRating.h"
#include "services/Updates.h"
#include "support/Child.h"
#include "support/FakeHttpTransport.h"
#include "support/FakePasteboard.h"
#include "support/FakeUpdateAlerts.h"
#include "support/ManualScheduler.h"
#include "uikit/UXButton.h"
#include "uikit/UXWindow.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

using namespace zv;
using namespace zv::test;

namespace {

const QByteArray kManifest = R"({"version":"2.0","build":200,"download":"https://zivadari.example/download"})";

class ServicesTest : public ::testing::Test
{
protected:
    ServicesTest()
    {
        ServiceEnvironment e;
        e.siteRoot = QUrl(QStringLiteral("https://zivadari.example/"));
        e.appBuildNumber = [] { return qint64(100); };
        e.appShortVersion = [] { return QStringLiteral("1.3"); };
        services = std::make_unique<Services>(
            Services::Deps {transport, scheduler, scheduler, scheduler, defaults, pasteboard, alerts, panel},
            Services::Ports {}, e, SelfUpdate::Config {}, false);
    }

    ManualScheduler scheduler;
    FakeHttpTransport transport;
    Defaults defaults;
    FakePasteboard pasteboard;
    FakeUpdateAlerts alerts;
    FakeSelfUpdatePanel panel;
    std::unique_ptr<Services> services;
};

TEST_F(ServicesTest, MenuCommandsFollowTheCheck)
{
    EXPECT_EQ(services->updates().available(), std::nullopt);

    services->checkForUpdates();
    EXPECT_FALSE(services->canCheckForUpdates());
    transport.answer(200, kManifest);
    ASSERT_EQ(alerts.openCount(), 1); // a check the user asked for announces at once
    EXPECT_FALSE(services->canCheckForUpdates());
    alerts.answer(UpdateAlert::Button::Later);
    EXPECT_TRUE(services->canCheckForUpdates());
    ASSERT_TRUE(services->updates().available());
    EXPECT_EQ(services->updates().available()->version, QStringLiteral("2.0"));

    services->showAvailableUpdate();
    ASSERT_EQ(alerts.openCount(), 1);
    EXPECT_EQ(alerts.shown.back().message, QStringLiteral("Zivadari 2.0 is available"));
    alerts.answer(UpdateAlert::Button::Later);
}

TEST_F(ServicesTest, ReviewWindowIsMadeOnceAndKeptWhenClosed)
{
    services->openReviewWindow();
    UXWindow* window = services->reviewWindow().window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Write a Review"));
    services->review().setRating(4);
    window->findChild<UXButton*>(QStringLiteral("reviewCancel"))->click();
    EXPECT_FALSE(window->isVisible());
    services->openReviewWindow();
    EXPECT_EQ(services->reviewWindow().window(), window);
    EXPECT_EQ(child<StarRating>(*window, "starRating")->rating(), 4);
}

TEST_F(ServicesTest, CopiedInstallationNumberIsPlainTextOnThePasteboard)
{
    std::unique_ptr<InstallCountSettingsSection> section(services->makeInstallCountSection());
    child<UXButton>(*section, "copyInstallationNumber")->click();
    EXPECT_EQ(pasteboard.string(), section->number());
    const QList<PasteboardItem> items = pasteboard.items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.front().keys(), QStringList {pasteboard_type::PlainText});
}

TEST(ServicesRelaunch, ReplacedInstanceIsReadFromTheArguments)
{
    struct Case
    {
        QStringList arguments;
        std::optional<qint64> pid;
    };
    const Case cases[] = {
        {{QStringLiteral("/opt/z/lumeno-zivadari")}, std::nullopt},
        {Services::relaunchArguments(4242), 4242},
        {{QStringLiteral("prog"), QStringLiteral("--replacing"), QStringLiteral("77")}, 77},
        {{QStringLiteral("prog"), QStringLiteral("--replacing")}, std::nullopt},
        {{QStringLiteral("prog"), QStringLiteral("--replacing"), QStringLiteral("x1")}, std::nullopt},
        {{QStringLiteral("prog"), QStringLiteral("--replacing"), QStringLiteral("1")}, std::nullopt},
        {{QStringLiteral("prog"), QStringLiteral("--replacing"), QStringLiteral("-5")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(Services::replacedInstance(c.arguments), c.pid);
    }
}

TEST(ServicesRelaunch, WaitsUntilTheReplacedInstanceHasEnded)
{
    EXPECT_TRUE(Services::awaitReplacedInstance({QStringLiteral("prog")}, 0.1));

    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(running.waitForStarted(5000));
    const QStringList replacing = Services::relaunchArguments(running.processId());
    EXPECT_FALSE(Services::awaitReplacedInstance(replacing, 0.2));

    QProcess ending;
    ending.start(QStringLiteral("sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(ending.waitForStarted(5000));
    EXPECT_TRUE(Services::awaitReplacedInstance(Services::relaunchArguments(ending.processId()), 10));
    running.kill();
    running.waitForFinished(5000);
    ending.waitForFinished(5000);
}

} // namespace
