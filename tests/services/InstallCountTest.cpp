#include "services/InstallCount.h"
#include "ServicesRig.h"
#include "support/FakeMachineId.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>

namespace zv {
namespace {

using test::LoopbackHttpServer;
using test::waitUntil;

const QByteArray kPath = "/api/v1/installs";
const QString kMachine = QStringLiteral("5d1c3e0f9a7b4c2e8f6a1b3c5d7e9f0a5d1c3e0f9a7b4c2e8f6a1b3c5d7e9f0a");

class InstallCountTest : public ::testing::Test, protected test::ServicesRig
{
protected:
    InstallCountTest()
    {
        server.route(kPath, LoopbackHttpServer::Response {204, {}});
        clock.setWallClock(Date::fromSeconds(1'709'769'600)); // 2024-03-07T00:00:00Z
        shortVersion = QStringLiteral("1.3");
    }
    std::unique_ptr<InstallCount> make(bool mayCount = true)
    {
        return std::make_unique<InstallCount>(
            InstallCount::Deps {transport, clock, clock, defaults, machine.id ? &machine : nullptr}, environment(),
            mayCount);
    }
    void countNow(InstallCount& count)
    {
        bool done = false;
        count.countIfDue(clock.now(), [&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 10000));
    }

    test::FakeMachineId machine {kMachine};
};

TEST_F(InstallCountTest, SendsTheCountRequestByteForByte)
{
    auto count = make();
    countNow(*count);
    ASSERT_EQ(server.requests().size(), 1);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, kPath);
    EXPECT_EQ(request.header("content-type"), "application/json");
    const QByteArray expected = R"({"install":")" +
        InstallCount::hashedID(QStringLiteral("zivadari"), kMachine).toLatin1() +
        R"(","os":"12.4","platform":"linux","product":"zivadari","version":"1.3"})";
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.header("content-length"), QByteArray::number(expected.size()));
    EXPECT_FALSE(request.raw.contains(kMachine.toLatin1()));
    EXPECT_TRUE(request.header("cookie").isEmpty());
}

TEST_F(InstallCountTest, CountsOncePerUtcDay)
{
    auto count = make();
    countNow(*count);
    EXPECT_EQ(defaults.textValue(QStringLiteral("installationCountedDay")), u"2024-03-07");
    clock.advance(86'399);
    countNow(*count);
    EXPECT_EQ(server.count(kPath), 1);
    clock.advance(1); // midnight UTC
    countNow(*count);
    EXPECT_EQ(server.count(kPath), 2);
    EXPECT_EQ(defaults.textValue(QStringLiteral("installationCountedDay")), u"2024-03-08");
}

TEST_F(InstallCountTest, AnyHttpStatusCountsButNoAnswerRetriesNextHour)
{
    server.route(kPath, LoopbackHttpServer::Response {503, "busy"});
    auto count = make();
    countNow(*count);
    EXPECT_EQ(defaults.textValue(QStringLiteral("installationCountedDay")), u"2024-03-07");

    defaults.remove(QStringLiteral("installationCountedDay"));
    server.route(kPath, LoopbackHttpServer::Response::held());
    count->start();
    clock.advance(60);
    ASSERT_TRUE(waitUntil([&] { return server.count(kPath) == 2; }, 10000));
    clock.advance(20); // the request times out
    EXPECT_FALSE(defaults.contains(QStringLiteral("installationCountedDay")));
    server.route(kPath, LoopbackHttpServer::Response {200, {}});
    clock.advance(3599);
    waitUntil([] { return false; }, 20);
    EXPECT_EQ(server.count(kPath), 2);
    clock.advance(1);
    ASSERT_TRUE(waitUntil([&] { return defaults.contains(QStringLiteral("installationCountedDay")); }, 10000));
    EXPECT_EQ(server.count(kPath), 3);
}

TEST_F(InstallCountTest, SwitchedOffOrInATestRunNothingIsSent)
{
    auto count = make();
    count->setEnabled(false);
    countNow(*count);
    defaults.set(QStringLiteral("countInstallation"), QStringLiteral("off"));
    EXPECT_TRUE(count->isEnabled());

    auto underTest = make(false);
    underTest->start();
    clock.advance(2 * 3600);
    countNow(*underTest);
    EXPECT_EQ(server.count(kPath), 0);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(InstallCountTest, InstallationNumberComesFromTheAppSpecificIdNeverTheRawOne)
{
    auto count = make();
    const QString number = count->installationID();
    EXPECT_EQ(number, InstallCount::hashedID(QStringLiteral("zivadari"), kMachine));
    EXPECT_TRUE(InstallCount::isValidStoredID(number));
    machine.id = QStringLiteral("  ") + kMachine.toUpper() + QStringLiteral("\n");
    EXPECT_EQ(count->installationID(), number);
    EXPECT_FALSE(defaults.contains(QStringLiteral("installationNumber")));
}

TEST_F(InstallCountTest, WithoutAMachineIdAStoredLowercaseNumberServes)
{
    machine.id.reset();
    const struct
    {
        const char* name;
        std::optional<QString> stored;
        bool kept;
    } cases[] = {
        {"none", std::nullopt, false},
        {"lowercase", QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"), true},
        {"capitals", QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"), false},
        {"braces", QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"), false},
        {"other", QStringLiteral("hello"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            defaults.set(QStringLiteral("installationNumber"), *c.stored);
        else
            defaults.remove(QStringLiteral("installationNumber"));
        const QString number = make()->installationID();
        EXPECT_TRUE(InstallCount::isValidStoredID(number));
        EXPECT_EQ(number == c.stored, c.kept);
        EXPECT_EQ(defaults.textValue(QStringLiteral("installationNumber")), number);
        EXPECT_EQ(make()->installationID(), number);
    }
}

TEST(InstallCountRules, HashedIdIsAVersion4Uuid)
{
    const QString a = InstallCount::hashedID(QStringLiteral("zivadari"), QStringLiteral("abc"));
    EXPECT_EQ(a.size(), 36);
    EXPECT_EQ(a[14], u'4');
    EXPECT_TRUE(QStringLiteral("89ab").contains(a[19]));
    EXPECT_EQ(a, InstallCount::hashedID(QStringLiteral("zivadari"), QStringLiteral("abc")));
    EXPECT_NE(a, InstallCount::hashedID(QStringLiteral("other"), QStringLiteral("abc")));
}

TEST(InstallCountRules, DayTextAndOsVersionText)
{
    EXPECT_EQ(InstallCount::dayString(Date::fromSeconds(1'709'812'800)), u"2024-03-07"); // 12:00 UTC
    EXPECT_EQ(InstallCount::dayString(Date::fromSeconds(1'709'855'999.5)), u"2024-03-07");
    EXPECT_EQ((OsVersion {14, 0, 0}).text(), u"14.0");
    EXPECT_EQ((OsVersion {14, 2, 1}).text(), u"14.2.1");
    EXPECT_EQ((OsVersion {15, 0, 0}).text(), u"15.0");
}

TEST(InstallCountRules, LanguagePathsAndPageAddresses)
{
    const struct
    {
        std::optional<QString> language;
        const char* path;
    } cases[] = {
        {QStringLiteral("pt_BR"), "pt-br/"}, {QStringLiteral("zh-Hant"), "zh-hant/"},
        {QStringLiteral("de"), "de/"},       {QStringLiteral("de-CH"), ""},
        {QStringLiteral("en"), ""},          {std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(InstallCount::localePath(c.language), QString::fromLatin1(c.path));
    }
    test::ServicesRig rig;
    ServiceEnvironment env = rig.environment();
    env.siteRoot = QUrl(QStringLiteral("https://zivadari.example/"));
    InstallCount count({rig.transport, rig.clock, rig.clock, rig.defaults, nullptr}, env, false);
    const QString n = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(count.reviewURL(n, QStringLiteral("de")).toString(),
              u"https://zivadari.example/de/zivadari/review#install=0f8fad5b-d9cb-469f-a165-70867728950e");
    EXPECT_EQ(count.ideasURL(n, std::nullopt).toString(),
              u"https://zivadari.example/ideas/new?app=zivadari#install=0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST_F(InstallCountTest, OpensTheIdeasPageOfThisInstallation)
{
    language = QStringLiteral("fr");
    ServiceEnvironment env = environment();
    InstallCount local({transport, clock, clock, defaults, &machine}, env, false);
    local.openIdeasPage();
    EXPECT_TRUE(opened.empty()) << "a site that is not https is never opened";
    env.siteRoot = QUrl(QStringLiteral("https://zivadari.example/"));
    InstallCount count({transport, clock, clock, defaults, &machine}, env, false);
    count.openIdeasPage();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.back(), count.ideasURL(count.installationID(), QStringLiteral("fr")));
    EXPECT_TRUE(opened.back().toString().startsWith(u"https://zivadari.example/fr/ideas/new?app=zivadari#install="));
}

} // namespace
} // namespace zv
