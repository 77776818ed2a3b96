#include "core/Date.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(Date, ReadsIsoForms)
{
    const double base = 1709647629; // 2024-03-05T14:07:09Z
    struct Case
    {
        const char* text;
        std::optional<double> seconds;
    } cases[] = {
        {"2024-03-05T14:07:09Z", base},
        {"2024-03-05T16:07:09+02:00", base},
        {"2024-03-05T09:37:09-0430", base},
        {"2024-03-05T14:07:09.250Z", base + 0.25},
        {"2024-02-29T00:00:00Z", 1709164800},
        {"0001-01-01T00:00:00Z", Date::distantPast().seconds},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-03-05 14:07:09Z", std::nullopt},
        {"2024-03-05T14:07:09", std::nullopt},
        {"2024-03-05T14:07:09.Z", std::nullopt},
        {"2024-13-05T14:07:09Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05", std::nullopt},
        {"2024-03-05T14:07:09Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto d = Date::fromIso(QString::fromLatin1(c.text));
        ASSERT_EQ(d.has_value(), c.seconds.has_value()) << c.text;
        if (d) {
            EXPECT_DOUBLE_EQ(d->seconds, *c.seconds) << c.text;
        }
    }
}

TEST(Date, WritesWholeSecondsUtc)
{
    EXPECT_EQ(Date::fromSeconds(1709647629.75).toIso(), QStringLiteral("2024-03-05T14:07:09Z"));
    EXPECT_EQ(Date::fromSeconds(0).toIso(), QStringLiteral("1970-01-01T00:00:00Z"));
    EXPECT_EQ(Date::fromSeconds(-0.5).toIso(), QStringLiteral("1969-12-31T23:59:59Z"));
    EXPECT_EQ(Date::distantPast().toIso(), QStringLiteral("0001-01-01T00:00:00Z"));
    EXPECT_EQ(Date::fromIso(Date::distantPast().toIso()), Date::distantPast());
}

TEST(Date, WritesYearsOutsideFourDigits)
{
    // The calendar repeats every 400 years (146097 days): 2000-01-01 moved by whole cycles.
    const double y2000 = 10957.0 * 86400;
    const double cycle = 146097.0 * 86400;
    EXPECT_EQ(Date::fromSeconds(y2000 + 95 * cycle).toIso(), QStringLiteral("40000-01-01T00:00:00Z"));
    EXPECT_EQ(Date::fromSeconds(y2000 - 10 * cycle).toIso(), QStringLiteral("-2000-01-01T00:00:00Z"));
    EXPECT_EQ(Date::fromSeconds(y2000 - 10 * cycle - 1).toIso(), QStringLiteral("-2001-12-31T23:59:59Z"));
}
