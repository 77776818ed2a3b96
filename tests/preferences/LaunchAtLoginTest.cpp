#include "platform/LoginItem.h"
#include "preferences/Preferences.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {
class FakeLoginItem final : public LoginItem
{
public:
    bool enabled = false;
    std::optional<QString> failure;
    bool isEnabled() const override { return enabled; }
    Result<void> setEnabled(bool on) override
    {
        if (failure)
            return Failure {*failure};
        enabled = on;
        return {};
    }
};
} // namespace

TEST(LaunchAtLogin, RegistersAndShowsOnlyFailures)
{
    FakeLoginItem item;
    QStringList shown;
    const auto show = [&](const QString& error) { shown << error; };
    setLaunchAtLogin(item, true, show);
    EXPECT_TRUE(item.enabled);
    setLaunchAtLogin(item, false, show);
    EXPECT_FALSE(item.enabled);
    EXPECT_TRUE(shown.isEmpty());

    item.failure = QStringLiteral("read-only folder");
    setLaunchAtLogin(item, true, show);
    EXPECT_FALSE(item.enabled);
    EXPECT_EQ(shown, QStringList {"read-only folder"});
}
