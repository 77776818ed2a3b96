#include "platform/gnome/GnomeInputSources.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// GSettings keeps the values in memory here: the developer's own input sources are never touched.
class GnomeInputSourcesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { qputenv("GSETTINGS_BACKEND", "memory"); }
};

TEST_F(GnomeInputSourcesTest, TheSourcesAreWrittenAndReadBackInOrder)
{
    GnomeInputSources sources;
    if (!sources.available())
        GTEST_SKIP() << "GNOME's settings schemas are not installed (gsettings-desktop-schemas)";
    EXPECT_TRUE(sources.sources().isEmpty()) << "GNOME's default";
    const QList<InputSource> list {{QStringLiteral("xkb"), QStringLiteral("de+nodeadkeys")},
                                   {QStringLiteral("ibus"), QStringLiteral("lumeno-zivadari:de+nodeadkeys")},
                                   {QStringLiteral("ibus"), QStringLiteral("anthy")}};
    EXPECT_TRUE(sources.setSources(list));
    EXPECT_EQ(sources.sources(), list);
    EXPECT_EQ(GnomeInputSources().sources(), list) << "another reader sees the same list";
}

TEST_F(GnomeInputSourcesTest, WithoutTheSchemaThereIsNoListAndNothingIsWritten)
{
    GnomeInputSources sources(QStringLiteral("org.example.not-installed"));
    EXPECT_FALSE(sources.available());
    EXPECT_TRUE(sources.sources().isEmpty());
    EXPECT_FALSE(sources.setSources({{QStringLiteral("xkb"), QStringLiteral("us")}}));
}

} // namespace
} // namespace zv::test
