#include "services/UpdateManifest.h"

#include <gtest/gtest.h>

namespace zv {
namespace {

UpdateManifest manifest(const char* download)
{
    UpdateManifest m;
    m.version = QStringLiteral("2");
    m.build = 42;
    m.download = QUrl(QString::fromLatin1(download));
    return m;
}

TEST(UpdateManifest, DecodesEveryMember)
{
    const auto m = UpdateManifest::decode(R"({"version":"1.4","build":42,"download":"https://z.example/download",
        "file":"https://z.example/z-1.4.tar.gz","notes":"https://z.example/whats-new","minimum_os":"12",
        "critical":true,"unknown":[1,2]})");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, u"1.4");
    EXPECT_EQ(m->build, 42);
    EXPECT_EQ(m->download, QUrl(QStringLiteral("https://z.example/download")));
    EXPECT_EQ(m->file, QUrl(QStringLiteral("https://z.example/z-1.4.tar.gz")));
    EXPECT_EQ(m->notes, QUrl(QStringLiteral("https://z.example/whats-new")));
    EXPECT_EQ(m->minimumOS, u"12");
    EXPECT_TRUE(m->critical);
}

TEST(UpdateManifest, DecodingFailsOnMissingOrMistypedMembers)
{
    const struct
    {
        const char* name;
        const char* json;
        bool decodes;
    } cases[] = {
        {"minimal", R"({"version":"1","build":2,"download":"https://z.example/d"})", true},
        {"critical null", R"({"version":"1","build":2,"download":"https://z.example/d","critical":null})", true},
        {"no version", R"({"build":2,"download":"https://z.example/d"})", false},
        {"no build", R"({"version":"1","download":"https://z.example/d"})", false},
        {"no download", R"({"version":"1","build":2})", false},
        {"build as text", R"({"version":"1","build":"2","download":"https://z.example/d"})", false},
        {"build fraction", R"({"version":"1","build":2.5,"download":"https://z.example/d"})", false},
        {"critical as text", R"({"version":"1","build":2,"download":"https://z.example/d","critical":"yes"})", false},
        {"version number", R"({"version":1,"build":2,"download":"https://z.example/d"})", false},
        {"bad url", R"({"version":"1","build":2,"download":"https://z.example/d","notes":"ht tp://x y"})", false},
        {"html", "<html><body>Not here</body></html>", false},
        {"array", "[]", false},
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateManifest::decode(c.json).has_value(), c.decodes);
    }
}

TEST(UpdateManifest, CriticalAbsentIsFalse)
{
    EXPECT_FALSE(UpdateManifest::decode(R"({"version":"1","build":2,"download":"https://z.example/d"})")->critical);
}

TEST(UpdateManifest, NewerWhenBuildIsHigherAndSystemMeetsTheMinimum)
{
    const struct
    {
        qint64 running;
        std::optional<QString> minimum;
        std::optional<OsVersion> os;
        bool newer;
    } cases[] = {
        {41, std::nullopt, OsVersion {12, 0, 0}, true},
        {42, std::nullopt, OsVersion {12, 0, 0}, false},
        {43, std::nullopt, OsVersion {12, 0, 0}, false},
        {0, std::nullopt, OsVersion {12, 0, 0}, true},
        {1, QStringLiteral("14"), OsVersion {14, 0, 0}, true},
        {1, QStringLiteral("14.2"), OsVersion {14, 1, 5}, false},
        {1, QStringLiteral("13.6"), OsVersion {14, 0, 0}, true},
        {1, QStringLiteral("abc"), OsVersion {1, 0, 0}, true},
        {1, QStringLiteral(""), OsVersion {0, 0, 0}, true},
        {1, QStringLiteral("15.0.1.7"), OsVersion {15, 0, 1}, true},
        {1, QStringLiteral("15.0.2.0"), OsVersion {15, 0, 1}, false},
        {1, QStringLiteral("14..2"), OsVersion {14, 2, 0}, true},
        {1, QStringLiteral("14..2"), OsVersion {14, 1, 9}, false},
        {1, QStringLiteral("+14.x"), OsVersion {14, 0, 0}, true},
        {1, QStringLiteral("1e3"), OsVersion {0, 0, 0}, true},
        // The running C library's version could not be read: no minimum is met, but none is needed either.
        {1, QStringLiteral("2.17"), std::nullopt, false},
        {1, QStringLiteral("abc"), std::nullopt, false},
        {1, std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minimum.value_or(QStringLiteral("none")).toStdString() + " running " +
                     std::to_string(c.running));
        UpdateManifest m = manifest("https://z.example/d");
        m.minimumOS = c.minimum;
        EXPECT_EQ(m.isNewer(c.running, c.os), c.newer);
    }
}

TEST(OsVersion, TheCLibrarysVersionIsReadOnlyWhenItIsNumbers)
{
    const struct
    {
        const char* text;
        std::optional<OsVersion> version;
    } cases[] = {
        {"2.36", OsVersion {2, 36, 0}}, {"2.39.1", OsVersion {2, 39, 1}}, {"2", OsVersion {2, 0, 0}},
        {"rolling", std::nullopt},      {"2.36-ubuntu", std::nullopt},    {"", std::nullopt},
        {"2..36", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OsVersion::parse(QString::fromLatin1(c.text)), c.version);
    }
    EXPECT_TRUE(OsVersion::runningCLibrary().has_value());
}

TEST(UpdateManifest, OnlyHttpsAddressesOnTheSiteAreOffered)
{
    const QString site = QStringLiteral("z.example");
    UpdateManifest m = manifest("https://z.example/download");
    m.file = QUrl(QStringLiteral("http://z.example/file.tar.gz"));
    m.notes = QUrl(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(m.manualDownload(site), QUrl(QStringLiteral("https://z.example/download")));
    EXPECT_FALSE(m.openableNotes(site));
    m.file = QUrl(QStringLiteral("https://Z.example/file.tar.gz"));
    EXPECT_EQ(m.manualDownload(site), m.file);
    m.file = QUrl(QStringLiteral("https://elsewhere.example/file.tar.gz"));
    m.notes = QUrl(QStringLiteral("https://elsewhere.example/notes"));
    EXPECT_EQ(m.manualDownload(site), m.download);
    EXPECT_FALSE(m.openableNotes(site));
    m.file.reset();
    m.download = QUrl(QStringLiteral("file:///tmp/x"));
    EXPECT_FALSE(m.manualDownload(site));
}

} // namespace
} // namespace zv
