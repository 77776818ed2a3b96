#include "platform/gnome/GnomeInputSources.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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

// The user edits the list in GNOME's settings, which tell nobody: GSettings says so to every reader of the key.
TEST_F(GnomeInputSourcesTest, AnEditElsewhereIsSaid)
{
    GnomeInputSources sources;
    if (!sources.available())
        GTEST_SKIP() << "GNOME's settings schemas are not installed (gsettings-desktop-schemas)";
    int changes = 0;
    QObject::connect(&sources, &InputSources::changed, [&] { ++changes; });
    GnomeInputSources settingsWindow;
    const QList<InputSource> before = sources.sources();
    const QList<InputSource> edited {{QStringLiteral("xkb"), QStringLiteral("fr")}};
    ASSERT_TRUE(settingsWindow.setSources(edited));
    QDeadlineTimer deadline(5000);
    while (changes == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sources.sources(), edited);
    settingsWindow.setSources(before);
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
