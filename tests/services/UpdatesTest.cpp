#include "services/Updates.h"
#include "ServicesRig.h"
#include "services/UpdateAnnouncement.h"
#include "support/FakeHttpTransport.h"
#include "support/FakeUpdateAlerts.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;
using Button = UpdateAlert::Button;

const QByteArray kManifestPath = "/updates/zivadari-linux.json";

QByteArray manifestJson(qint64 build, bool critical = false, bool notes = false)
{
    QByteArray json = R"({"version":"2.)" + QByteArray::number(build) + R"(","build":)" + QByteArray::number(build) +
        R"(,"download":"https://127.0.0.1/download")";
    if (critical)
        json += R"(,"critical":true)";
    if (notes)
        json += R"(,"notes":"https://127.0.0.1/whats-new")";
    return json + '}';
}

class UpdatesTest : public ::testing::Test, protected test::ServicesRig
{
protected:
    UpdatesTest() { relaunch(); }

    // A new process: the defaults stay, everything in memory starts over.
    void relaunch()
    {
        updates.reset();
        updates = std::make_unique<Updates>(Updates::Deps {transport, clock, clock, defaults, alerts},
                                            Updates::Ports {[this](const UpdateManifest& m) { installed.push_back(m); },
                                                            [this] { return route; }, notify},
                                            environment());
    }
    void serveAnswer(int status, const QByteArray& body)
    {
        server.route(kManifestPath, LoopbackHttpServer::Response {status, body});
    }
    void serve(qint64 build, bool critical = false, bool notes = false)
    {
        serveAnswer(200, manifestJson(build, critical, notes));
    }
    // Waits until the check in flight settled: it ended, or it opened an alert.
    void settle(int alertsBefore)
    {
        ASSERT_TRUE(waitUntil([&] { return !updates->isChecking() || alerts.openCount() > alertsBefore; }, 10000));
    }
    bool check(bool userInitiated)
    {
        bool done = false;
        const int before = alerts.openCount();
        updates->check(userInitiated, [&] { done = true; });
        settle(before);
        return done;
    }
    void advance(double seconds)
    {
        const int before = alerts.openCount();
        const int requests = int(server.requests().size());
        clock.advance(seconds);
        if (updates->isChecking() && int(server.requests().size()) >= requests)
            settle(before);
    }

    test::FakeUpdateAlerts alerts;
    std::vector<UpdateManifest> installed;
    UpdateRoute route = UpdateRoute::InPlace;
    // The desktop's notification of an update; empty: none, as before.
    std::function<void(const UpdateAlert&, std::function<void(bool)>)> notify;
    std::unique_ptr<Updates> updates;
};

TEST_F(UpdatesTest, FetchesTheManifestWithAFixedUserAgent)
{
    serve(101);
    check(false);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, kManifestPath);
    EXPECT_EQ(request.header("user-agent"), "Lumeno Zivadari");
    EXPECT_TRUE(request.header("cookie").isEmpty());
}

TEST_F(UpdatesTest, FirstCheckComesAMinuteAfterStartThenOnceADay)
{
    serve(100);
    updates->start();
    advance(59);
    EXPECT_EQ(server.count(kManifestPath), 0);
    advance(1);
    EXPECT_EQ(server.count(kManifestPath), 1);
    EXPECT_EQ(updates->lastChecked(), clock.now());
    // Hourly ticks find the check not yet due until a day less a minute has passed.
    for (int hour = 1; hour <= 23; ++hour)
        advance(3600);
    EXPECT_EQ(server.count(kManifestPath), 1);
    advance(3600);
    EXPECT_EQ(server.count(kManifestPath), 2);
}

// A version that the automatic check found is told on the desktop, where a modal alert would break into the
// user's work; the alert comes where the desktop shows no notifications, when the user asked, and for a critical
// update. Either way it is announced once.
TEST_F(UpdatesTest, AutomaticCheckTellsOfANewVersionOnTheDesktop)
{
    const struct
    {
        const char* name;
        bool userInitiated;
        bool critical;
        bool desktopShows;
        bool notified;
        bool alert;
    } cases[] = {
        {"found by the automatic check", false, false, true, true, false},
        {"no notification server", false, false, false, true, true},
        {"asked for by the user", true, false, true, false, true},
        {"critical", false, true, true, false, true},
    };
    qint64 build = 101;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UpdateAlert> notified;
        notify = [&](const UpdateAlert& alert, std::function<void(bool)> told) {
            notified.push_back(alert);
            told(c.desktopShows);
        };
        relaunch();
        serve(++build, c.critical);
        const int alertsBefore = int(alerts.shown.size());
        EXPECT_TRUE(check(c.userInitiated) || c.alert);
        EXPECT_EQ(notified.size(), c.notified ? 1u : 0u);
        EXPECT_EQ(int(alerts.shown.size()) - alertsBefore, c.alert ? 1 : 0);
        if (c.alert) {
            alerts.answer(Button::Later);
            ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
        }
        if (!c.critical) {
            check(false);
            EXPECT_EQ(notified.size(), c.notified ? 1u : 0u) << "announced once";
        }
    }
}

TEST_F(UpdatesTest, FailedAutomaticCheckIsSilentAndRetriedNextHour)
{
    serveAnswer(500, "oops");
    updates->start();
    advance(60);
    EXPECT_EQ(server.count(kManifestPath), 1);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_FALSE(updates->lastChecked());
    serve(101);
    advance(3600);
    EXPECT_EQ(server.count(kManifestPath), 2);
    EXPECT_TRUE(updates->available());
}

TEST_F(UpdatesTest, NotModifiedServerErrorAndHtmlAreFailedChecks)
{
    const struct
    {
        const char* name;
        int status;
        QByteArray body;
    } cases[] = {
        {"304", 304, {}},
        {"500", 500, manifestJson(150)},
        {"html", 200, "<!DOCTYPE html><html><body>Maintenance</body></html>"},
    };
    serve(120);
    check(false);
    alerts.answer(Button::Later);
    ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    const auto earlier = updates->available();
    const auto checkedAt = updates->lastChecked();
    ASSERT_TRUE(earlier);
    clock.advance(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        serveAnswer(c.status, c.body);
        alerts.shown.clear();
        EXPECT_TRUE(check(false));
        EXPECT_TRUE(alerts.shown.empty());
        check(true);
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown.back(), UpdateAlert::checkFailed(QStringLiteral("127.0.0.1")));
        EXPECT_TRUE(updates->isChecking());
        alerts.answer(Button::Ok);
        EXPECT_FALSE(updates->isChecking());
        EXPECT_EQ(updates->available(), earlier);
        EXPECT_EQ(updates->lastChecked(), checkedAt);
    }
}

TEST_F(UpdatesTest, NothingNewerClearsAvailableAndAnswersTheUserWithUpToDate)
{
    serve(101);
    check(false);
    alerts.answer(Button::Later);
    ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    EXPECT_TRUE(updates->available());
    runningBuild = 101;
    check(false);
    EXPECT_FALSE(updates->available());
    EXPECT_EQ(alerts.shown.size(), 1);
    check(true);
    ASSERT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(alerts.shown.back(), UpdateAlert::upToDate(QStringLiteral("1.3")));
}

// On Linux the minimum is the C library's version the build needs, compared with the running one (2.36 here).
TEST_F(UpdatesTest, SystemBelowTheMinimumCountsAsNotNewer)
{
    const struct
    {
        const char* minimum;
        std::optional<OsVersion> running;
        bool offered;
    } cases[] = {
        {"2.39", OsVersion {2, 36, 0}, false},
        {"2.36", OsVersion {2, 36, 0}, true},
        // The distribution's own number no longer counts: 13 is far above any C library's version.
        {"13", OsVersion {2, 36, 0}, false},
        // A C library whose version could not be read meets no minimum.
        {"2.17", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum);
        libraryLevel = c.running;
        relaunch();
        alerts = test::FakeUpdateAlerts();
        serveAnswer(200,
                    R"({"version":"3","build":300,"download":"https://127.0.0.1/d","minimum_os":")" +
                        QByteArray(c.minimum) + R"("})");
        check(true);
        EXPECT_EQ(updates->available().has_value(), c.offered);
        ASSERT_EQ(alerts.shown.size(), 1);
        EXPECT_EQ(alerts.shown.back() == UpdateAlert::upToDate(QStringLiteral("1.3")), !c.offered);
    }
}

TEST_F(UpdatesTest, AnnouncesANonCriticalBuildOncePerBuildAcrossLaunches)
{
    serve(101);
    check(false);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.back().message, u"Zivadari 2.101 is available");
    EXPECT_EQ(alerts.shown.back().style, UpdateAlert::Style::Informational);
    alerts.answer(Button::Later);
    EXPECT_EQ(UpdateAnnouncement::load(defaults).announcedBuild, 101);

    check(false);
    relaunch();
    check(false);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(updates->available());

    // The user asking announces it every time; another build is announced again.
    check(true);
    EXPECT_EQ(alerts.shown.size(), 2);
    alerts.answer(Button::Later);
    serve(102);
    check(false);
    EXPECT_EQ(alerts.shown.size(), 3);
}

TEST_F(UpdatesTest, CriticalBuildIsAnnouncedEachLaunchAndAgainAfterFourHours)
{
    serve(101, true);
    updates->start();
    advance(60);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.back().style, UpdateAlert::Style::Critical);
    EXPECT_EQ(alerts.shown.back().message, u"Zivadari 2.101 fixes an important problem");
    const Date first = clock.now();
    alerts.answer(Button::Later);
    const auto stored = UpdateAnnouncement::load(defaults);
    ASSERT_TRUE(stored.criticalAlert);
    EXPECT_EQ(*stored.criticalAlert, (UpdateAnnouncement::CriticalAlert {101, first}));

    // Hourly ticks within four hours stay quiet; the fourth hour's tick alerts again, without a request.
    advance(3 * 3600);
    EXPECT_EQ(alerts.shown.size(), 1);
    advance(3600);
    EXPECT_EQ(alerts.shown.size(), 2);
    EXPECT_EQ(server.count(kManifestPath), 1);
    alerts.answer(Button::Later);

    // A relaunch announces it at its first check, however recent the last alert.
    clock.advance(60);
    relaunch();
    check(false);
    EXPECT_EQ(alerts.shown.size(), 3);
    alerts.answer(Button::Later);
    ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    // A later automatic check of the same launch within four hours stays quiet; the user's check does not.
    check(false);
    EXPECT_EQ(alerts.shown.size(), 3);
    check(true);
    EXPECT_EQ(alerts.shown.size(), 4);
}

TEST_F(UpdatesTest, CheckWhileAnotherRunsIsDropped)
{
    serve(101);
    check(false);
    ASSERT_EQ(alerts.openCount(), 1);
    EXPECT_TRUE(updates->isChecking());
    bool secondDone = false;
    updates->check(true, [&] { secondDone = true; });
    EXPECT_TRUE(secondDone);
    waitUntil([] { return false; }, 30);
    EXPECT_EQ(server.count(kManifestPath), 1);
    EXPECT_EQ(alerts.shown.size(), 1);
    alerts.answer(Button::Later);
    EXPECT_FALSE(updates->isChecking());
}

TEST_F(UpdatesTest, NextTickWaitsAnHourAfterTheAlertClosed)
{
    serve(101, true);
    updates->start();
    advance(60);
    ASSERT_EQ(alerts.openCount(), 1);
    clock.advance(5 * 3600); // the alert stays open for five hours
    alerts.answer(Button::Later);
    advance(3599);
    EXPECT_EQ(alerts.shown.size(), 1);
    advance(1);
    EXPECT_EQ(alerts.shown.size(), 2);
}

TEST_F(UpdatesTest, SwitchedOffThereIsNoAutomaticCheckOrRepeatedAlertButTheUserMayCheck)
{
    serve(101, true);
    check(false);
    alerts.answer(Button::Later);
    ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    int notified = 0;
    QObject::connect(updates.get(), &Updates::checkAutomaticallyChanged, [&] { ++notified; });
    updates->setCheckAutomatically(false);
    updates->setCheckAutomatically(false);
    EXPECT_EQ(notified, 2);
    EXPECT_EQ(defaults.boolValue(QStringLiteral("checkForUpdates")), false);

    updates->start();
    advance(60 + 2 * 86400);
    EXPECT_EQ(server.count(kManifestPath), 1);
    EXPECT_EQ(alerts.shown.size(), 1);
    EXPECT_TRUE(updates->available());
    check(true);
    EXPECT_EQ(server.count(kManifestPath), 2);
}

TEST_F(UpdatesTest, CheckAutomaticallyReadsTrueUnlessABooleanFalseIsStored)
{
    EXPECT_TRUE(updates->checkAutomatically());
    defaults.set(QStringLiteral("checkForUpdates"), QStringLiteral("no"));
    EXPECT_TRUE(updates->checkAutomatically());
    defaults.set(QStringLiteral("checkForUpdates"), false);
    EXPECT_FALSE(updates->checkAutomatically());
}

TEST_F(UpdatesTest, AlertButtonsInstallOrOpenTheNotes)
{
    serve(101, false, true);
    check(true);
    ASSERT_EQ(alerts.shown.size(), 1);
    EXPECT_EQ(alerts.shown.back().buttons, (QList<Button> {Button::Update, Button::WhatsNew, Button::Later}));
    alerts.answer(Button::WhatsNew);
    EXPECT_TRUE(installed.empty());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.back(), QUrl(QStringLiteral("https://127.0.0.1/whats-new")));

    ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    check(true);
    alerts.answer(Button::Update);
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed.back(), *updates->available());

    serve(101);
    check(true);
    EXPECT_EQ(alerts.shown.back().buttons, (QList<Button> {Button::Update, Button::Later}));
    alerts.answer(Button::Later);
    EXPECT_EQ(installed.size(), 1);
    EXPECT_EQ(opened.size(), 1);
}

// The manifest is not signed: whoever can change it must not be able to send the user to another site.
TEST_F(UpdatesTest, AddressesOffTheSitesOwnHostAreNeitherOfferedNorOpened)
{
    route = UpdateRoute::ManualDownload;
    const struct
    {
        const char* address;
        bool onSite;
    } cases[] = {
        {"https://127.0.0.1/n", true},         {"http://127.0.0.1/n", false},
        {"https://attacker.example/n", false}, {"https://127.0.0.1.attacker.example/n", false},
        {"https://user@127.0.0.1/n", false},   {"javascript:alert(1)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        opened.clear();
        const QByteArray address = c.address;
        serveAnswer(200, R"({"version":"2","build":200,"download":")" + address + R"(","notes":")" + address + R"("})");
        check(true);
        ASSERT_EQ(alerts.openCount(), 1);
        EXPECT_EQ(alerts.shown.back().buttons.contains(Button::WhatsNew), c.onSite);
        alerts.answer(Button::Download);
        EXPECT_EQ(opened.size(), c.onSite ? 1u : 0u);
        ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    }
}

// A build without update keys, or one the user may not replace, never offers the in-place update.
TEST_F(UpdatesTest, TheAnnouncementOffersWhatThisBuildCanDo)
{
    serve(101);
    const struct
    {
        UpdateRoute route;
        QList<Button> buttons;
        const char* text;
        Button answer;
        size_t installed;
        size_t opened;
    } cases[] = {
        {UpdateRoute::InPlace, {Button::Update, Button::Later}, "installs it and opens again", Button::Update, 1, 0},
        {UpdateRoute::ManualDownload,
         {Button::Download, Button::Later},
         "Download the new version from 127.0.0.1",
         Button::Download,
         0,
         1},
        {UpdateRoute::SystemPackages, {Button::Ok}, "Updates come with your system's packages", Button::Ok, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.route));
        route = c.route;
        installed.clear();
        opened.clear();
        check(true);
        ASSERT_EQ(alerts.openCount(), 1);
        EXPECT_EQ(alerts.shown.back().buttons, c.buttons);
        EXPECT_TRUE(alerts.shown.back().informative.contains(QLatin1String(c.text)));
        alerts.answer(c.answer);
        EXPECT_EQ(installed.size(), c.installed);
        ASSERT_EQ(opened.size(), c.opened);
        if (c.opened) {
            EXPECT_EQ(opened.back(), QUrl(QStringLiteral("https://127.0.0.1/download")));
        }
        ASSERT_TRUE(waitUntil([&] { return !updates->isChecking(); }, 10000));
    }
}

TEST(UpdatesWhileFetching, CheckAskedForDuringTheRequestIsDropped)
{
    test::ManualScheduler clock;
    test::FakeHttpTransport transport;
    Defaults defaults;
    test::FakeUpdateAlerts alerts;
    ServiceEnvironment env;
    env.siteRoot = QUrl(QStringLiteral("https://zivadari.example/"));
    env.appBuildNumber = [] { return qint64(1); };
    Updates updates({transport, clock, clock, defaults, alerts}, {}, env);
    int done = 0;
    updates.check(false, [&] { ++done; });
    updates.check(true, [&] { ++done; });
    EXPECT_EQ(done, 1);
    ASSERT_EQ(transport.sent.size(), 1);
    EXPECT_EQ(transport.sent[0].url, QUrl(QStringLiteral("https://zivadari.example/updates/zivadari-linux.json")));
    EXPECT_EQ(transport.sent[0].timeout, 20);
    EXPECT_TRUE(transport.sent[0].reloadIgnoringCache);
    transport.failTransfer();
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(updates.isChecking());
    EXPECT_TRUE(alerts.shown.empty());
}

TEST(UpdateAnnouncement, StoresAndReadsBothKeys)
{
    Defaults defaults;
    EXPECT_EQ(UpdateAnnouncement::load(defaults), UpdateAnnouncement {});
    const UpdateAnnouncement a {7, UpdateAnnouncement::CriticalAlert {7, Date::fromSeconds(1'700'000'123)}};
    a.save(defaults);
    EXPECT_EQ(UpdateAnnouncement::load(defaults), a);
    UpdateAnnouncement {8, std::nullopt}.save(defaults);
    EXPECT_FALSE(defaults.contains(QStringLiteral("criticalUpdateAlertBuild")));
    EXPECT_FALSE(defaults.contains(QStringLiteral("criticalUpdateAlertDate")));
    // A date that is not a date means no critical alert.
    defaults.set(QStringLiteral("criticalUpdateAlertDate"), QStringLiteral("yesterday"));
    EXPECT_FALSE(UpdateAnnouncement::load(defaults).criticalAlert);
}

} // namespace
} // namespace zv
