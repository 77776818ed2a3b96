#include "core/Defaults.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace zv;

TEST(Defaults, ChangedFiresOnlyForRealChanges)
{
    Defaults d;
    QStringList changed;
    QObject::connect(&d, &Defaults::changed, [&](const QString& key) { changed << key; });
    d.set(QStringLiteral("a"), true);
    d.set(QStringLiteral("a"), true);
    d.set(QStringLiteral("a"), qint64(1)); // another type is another value
    d.remove(QStringLiteral("b"));
    d.remove(QStringLiteral("a"));
    EXPECT_EQ(changed, (QStringList { "a", "a", "a" }));
    EXPECT_FALSE(d.contains(QStringLiteral("a")));
}

TEST(Defaults, TypedReadersMatchTheStoredTypeOnly)
{
    Defaults d;
    d.set(QStringLiteral("flag"), QStringLiteral("true"));
    EXPECT_FALSE(d.boolValue(QStringLiteral("flag")).has_value());
    EXPECT_EQ(d.textValue(QStringLiteral("flag")), QStringLiteral("true"));
    EXPECT_FALSE(d.integerValue(QStringLiteral("missing")).has_value());
}

TEST(Defaults, FileBackendKeepsEveryTypeAcrossLaunches)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("config/settings.json"));
    const DefaultsMap values {
        { QStringLiteral("bool"), true },
        { QStringLiteral("int"), qint64(50) },
        { QStringLiteral("double"), 2.0 },
        { QStringLiteral("text"), QStringLiteral("a/b") },
        { QStringLiteral("list"), QStringList { "x", "y" } },
        { QStringLiteral("emptyList"), QStringList {} },
        { QStringLiteral("bytes"), QByteArray("\0\x01{}", 4) },
        { QStringLiteral("emptyBytes"), QByteArray() },
        { QStringLiteral("date"), Date::fromSeconds(1700000000.5) },
    };
    {
        Defaults d(std::make_unique<FileDefaultsBackend>(path));
        for (const auto& [key, value] : values)
            d.set(key, value);
    }
    Defaults reopened(std::make_unique<FileDefaultsBackend>(path));
    EXPECT_EQ(reopened.all(), values);
}

TEST(Defaults, DamagedFileStartsEmpty)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    Defaults d(std::make_unique<FileDefaultsBackend>(path));
    EXPECT_TRUE(d.keys().isEmpty());
}

TEST(Defaults, NumbersBeyondTheIntegerRangeAreUnusable)
{
    // Written by hand or by another program: such values would make no integer and no printable date.
    const DefaultsMap values = FileDefaultsBackend::decode(
        R"({"big": 1e300, "small": -1e19, "when": {"$date": "x", "seconds": 1e300}, "ok": 12})");
    EXPECT_EQ(values, (DefaultsMap { { QStringLiteral("ok"), qint64(12) } }));
}
