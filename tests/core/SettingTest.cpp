#include "core/Settings.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(Setting, ReadsTheStoredValueOnlyWhenItHasTheSettingsType)
{
    Defaults defaults;
    EXPECT_EQ(settings::abbreviationPrefix.read(defaults), QStringLiteral(";"));
    EXPECT_EQ(settings::abbreviationPrefix.stored(defaults), std::nullopt);

    defaults.set(settings::abbreviationPrefix.key, true);
    EXPECT_EQ(settings::abbreviationPrefix.read(defaults), QStringLiteral(";"));

    settings::abbreviationPrefix.write(defaults, QString());
    EXPECT_EQ(defaults.textValue(QStringLiteral("abbreviationPrefix")), QString());
    EXPECT_EQ(settings::abbreviationPrefix.read(defaults), QString());

    settings::abbreviationPrefix.remove(defaults);
    EXPECT_FALSE(defaults.contains(settings::abbreviationPrefix.key));
}
