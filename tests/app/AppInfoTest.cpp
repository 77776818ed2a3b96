#include "app/AppInfo.h"
#include "app/WebPage.h"
#include "app/WindowForeground.h"
#include "support/ManualScheduler.h"
#include "uikit/UXTheme.h"

#include <QWidget>
#include <gtest/gtest.h>

using namespace zv;
using zv::test::ManualScheduler;

TEST(AppInfo, BuildNumberIsASignedDecimalIntegerOrZero)
{
    struct Case
    {
        const char* text;
        qint64 number;
    };
    const Case cases[] = {
        {"12", 12},
        {"+7", 7},
        {"-3", -3},
        {"0", 0},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", 0},
        {"-9223372036854775809", 0},
        {"1.2", 0},
        {" 12", 0},
        {"12 ", 0},
        {"12a", 0},
        {"+", 0},
        {"-", 0},
        {"+-1", 0},
        {"", 0},
        {"١٢", 0}, // Arabic-Indic digits are not ASCII digits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseBuildNumber(QString::fromUtf8(c.text)), c.number);
    }
}

TEST(AppInfo, ReadersFallBackWhenAValueIsAbsent)
{
    const AppBundleInfo empty;
    EXPECT_EQ(appDisplayName(empty), QStringLiteral("Lumeno Zivadari"));
    EXPECT_EQ(appShortVersion(empty), QString());
    EXPECT_EQ(appBuildNumber(empty), 0);
    const AppBundleInfo full {QStringLiteral("Zivadari Beta"), QStringLiteral("2.1"), QStringLiteral("345"),
                              std::nullopt};
    EXPECT_EQ(appDisplayName(full), QStringLiteral("Zivadari Beta"));
    EXPECT_EQ(appShortVersion(full), QStringLiteral("2.1"));
    EXPECT_EQ(appBuildNumber(full), 345);
    // This build's own values come from CMake.
    EXPECT_FALSE(appShortVersion().isEmpty());
    EXPECT_GT(appBuildNumber(), 0);
}

TEST(AppInfo, StartUpAccentIsThePurplePair)
{
    useApplicationAccent();
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
    EXPECT_EQ(UXTheme::shared().colors().accent, UXPalette::fromRgb(0x7648D5));
    UXTheme::shared().apply(UXTheme::Choice::Dark, false);
    EXPECT_EQ(UXTheme::shared().colors().accent, UXPalette::fromRgb(0xB092ED));
    EXPECT_EQ(UXTheme::shared().colors().onAccent, UXPalette::fromRgb(0xFFFFFF));
    UXTheme::shared().apply(UXTheme::Choice::Light, false);
}

TEST(WindowForeground, CountsOpenWindowsAndGoesBackToAccessoryOnTheNextTurnAfterTheLast)
{
    ManualScheduler loop;
    WindowForeground fg(loop, [](QWidget*) {});
    using P = WindowForeground::Policy;
    EXPECT_EQ(fg.policy(), P::Accessory);

    fg.enterForeground();
    fg.enterForeground();
    EXPECT_EQ(fg.openWindowCount(), 2);
    fg.leaveForeground();
    loop.runDue();
    EXPECT_EQ(fg.openWindowCount(), 1);
    EXPECT_EQ(fg.policy(), P::Regular);

    fg.leaveForeground();
    EXPECT_EQ(fg.policy(), P::Regular); // deferred
    loop.runDue();
    EXPECT_EQ(fg.openWindowCount(), 0);
    EXPECT_EQ(fg.policy(), P::Accessory);

    // A window opened before the deferred step runs keeps the policy regular.
    fg.enterForeground();
    fg.leaveForeground();
    fg.enterForeground();
    loop.runDue();
    EXPECT_EQ(fg.policy(), P::Regular);
    fg.leaveForeground();

    // Leaving at zero stays at zero and still queues the step.
    loop.runDue();
    fg.leaveForeground();
    EXPECT_EQ(fg.openWindowCount(), 0);
    EXPECT_EQ(loop.pendingCount(), 1);
    loop.runDue();
    EXPECT_EQ(fg.policy(), P::Accessory);
}

TEST(WindowForeground, ShowWindowActivatesAgainOnTheNextTurnAndOnceMoreWhenStillInactive)
{
    ManualScheduler loop;
    int activations = 0;
    WindowForeground fg(loop, [&](QWidget*) { ++activations; });
    fg.showWindow(nullptr);
    EXPECT_EQ(activations, 0);

    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    fg.showWindow(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(activations, 1);
    loop.runDue();
    EXPECT_EQ(activations, 2);
    loop.advance(WindowForeground::ensureActiveDelay);
    EXPECT_EQ(activations, 3); // the fake never activates, so the window is still inactive

    // A window closed meanwhile is left alone; a window destroyed meanwhile too.
    fg.showWindow(&window);
    loop.runDue();
    window.hide();
    loop.advance(1);
    EXPECT_EQ(activations, 5);
    auto* gone = new QWidget;
    gone->setAttribute(Qt::WA_DontShowOnScreen);
    fg.showWindow(gone);
    delete gone;
    loop.advance(1);
    EXPECT_EQ(activations, 6);
}

TEST(WebPage, AddressesHaveTheLanguagePathOnlyForTheTenWholeCodes)
{
    const QUrl root(QStringLiteral("https://lumeno.example"));
    struct Case
    {
        WebPage page;
        std::optional<QString> language;
        const char* address;
    };
    const Case cases[] = {
        {WebPage::Product, QStringLiteral("de"), "https://lumeno.example/de/zivadari/"},
        {WebPage::WhatsNew, QStringLiteral("en"), "https://lumeno.example/zivadari/whats-new"},
        {WebPage::WhatsNew, std::nullopt, "https://lumeno.example/zivadari/whats-new"},
        {WebPage::Support, QStringLiteral("pt-BR"), "https://lumeno.example/pt-br/support"},
        {WebPage::Support, QStringLiteral("de"), "https://lumeno.example/de/support"},
        {WebPage::Download, QStringLiteral("zh_Hant"), "https://lumeno.example/zh-hant/zivadari/download"},
        {WebPage::Privacy, QStringLiteral("zh-Hans"), "https://lumeno.example/zh-hans/zivadari/privacy"},
        {WebPage::Terms, QStringLiteral("de-CH"), "https://lumeno.example/terms"},
        {WebPage::Help, QStringLiteral("zh-Hant-TW"), "https://lumeno.example/zivadari/help"},
        {WebPage::Help, QStringLiteral("pt_BR"), "https://lumeno.example/pt-br/zivadari/help"},
        {WebPage::Product, QStringLiteral(""), "https://lumeno.example/zivadari/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(webPageUrl(root, c.page, c.language).toString(), QString::fromLatin1(c.address));
    }
    EXPECT_EQ(siteRoot().scheme(), QStringLiteral("https"));
    EXPECT_TRUE(siteRoot().path().isEmpty() || siteRoot().path() == QLatin1String("/"));
    EXPECT_TRUE(coffeePageUrl().toString().startsWith(siteRoot().toString()));
    EXPECT_EQ(coffeePageUrl().fragment(), QStringLiteral("coffee"));
}
