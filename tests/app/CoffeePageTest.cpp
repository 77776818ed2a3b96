#include "app/CoffeePage.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

const QUrl root(QStringLiteral("https://lumeno.example/"));

} // namespace

TEST(CoffeePage, LanguageRuleFindsTheTipPageLanguage)
{
    struct Case
    {
        std::optional<QString> language;
        std::optional<QString> code;
    };
    const auto s = [](const char* text) { return std::optional<QString>(QString::fromUtf8(text)); };
    const Case cases[] = {
        {s("zh-Hant"), s("zh-hant")}, {s("zh_TW"), s("zh-hant")},
        {s("zh-HK"), s("zh-hant")},   {s("zh-Hant-HK"), s("zh-hant")},
        {s("zh-MO"), s("zh-hant")},   {s("zh"), s("zh-hans")},
        {s("zh-Hans"), s("zh-hans")}, {s("zh-CN"), s("zh-hans")},
        {s("zh-SG"), s("zh-hans")},   {s("zh-Hans-HK"), s("zh-hant")},
        {s("pt"), s("pt-br")},        {s("pt-PT"), s("pt-br")},
        {s("pt_BR"), s("pt-br")},     {s("de-CH"), s("de")},
        {s("fr_CA"), s("fr")},        {s("EL"), s("el")},
        {s("ko--KR"), s("ko")},       {s("en"), std::nullopt},
        {s("en-GB"), std::nullopt},   {s(""), std::nullopt},
        {s("-_-"), std::nullopt},     {std::nullopt, std::nullopt},
        {s("pt-br-x"), s("pt-br")},   {s("hant"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language.value_or(QStringLiteral("(none)")).toStdString());
        EXPECT_EQ(coffeeLanguageCode(c.language), c.code);
    }
    EXPECT_EQ(coffeeLanguages().size(), 10);
}

TEST(CoffeePage, AddressIsTheRootThenTheLanguageThenTheFragment)
{
    EXPECT_EQ(coffeePageUrlForLanguage(root, QStringLiteral("de")).toString(),
              QStringLiteral("https://lumeno.example/de/#coffee"));
    EXPECT_EQ(coffeePageUrlForLanguage(root, QStringLiteral("en-GB")).toString(),
              QStringLiteral("https://lumeno.example/#coffee"));
    EXPECT_EQ(coffeePageUrlForLanguage(root, std::nullopt).toString(),
              QStringLiteral("https://lumeno.example/#coffee"));
    EXPECT_EQ(
        coffeePageUrlForLanguage(QUrl(QStringLiteral("https://lumeno.example")), QStringLiteral("zh_TW")).toString(),
        QStringLiteral("https://lumeno.example/zh-hant/#coffee"));
}
