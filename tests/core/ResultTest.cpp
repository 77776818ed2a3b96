#include "core/Result.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {
Result<int> half(int n)
{
    if (n % 2)
        return Failure {QStringLiteral("%1 is odd").arg(n)};
    return n / 2;
}

// A text value and an error text are told apart by how they were made, not by their type.
Result<QString> echo(const QString& text, bool fail)
{
    if (fail)
        return Failure {text};
    return text;
}
} // namespace

TEST(Result, HoldsTheValueOrTheError)
{
    const Result<int> good = half(8);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(*good, 4);
    EXPECT_EQ(good.valueOr(-1), 4);

    const Result<int> bad = half(7);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), QStringLiteral("7 is odd"));
    EXPECT_EQ(bad.valueOr(-1), -1);

    EXPECT_TRUE(echo(QStringLiteral("x"), false).ok());
    EXPECT_FALSE(echo(QStringLiteral("x"), true).ok());
    EXPECT_EQ(echo(QStringLiteral("why"), true).error(), QStringLiteral("why"));
    EXPECT_EQ(echo(QString(), false).value(), QString());
}

TEST(Result, VoidResultSaysOnlyWhetherItFailed)
{
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    const Result<void> failed = Failure {QStringLiteral("disk full")};
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), QStringLiteral("disk full"));
}
