#include "core/Defaults.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/stat.h>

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
    EXPECT_EQ(changed, (QStringList {"a", "a", "a"}));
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
        {QStringLiteral("bool"), true},
        {QStringLiteral("int"), qint64(50)},
        {QStringLiteral("double"), 2.0},
        {QStringLiteral("text"), QStringLiteral("a/b")},
        {QStringLiteral("list"), QStringList {"x", "y"}},
        {QStringLiteral("emptyList"), QStringList {}},
        {QStringLiteral("bytes"), QByteArray("\0\x01{}", 4)},
        {QStringLiteral("emptyBytes"), QByteArray()},
        {QStringLiteral("date"), Date::fromSeconds(1700000000.5)},
    };
    {
        Defaults d(std::make_unique<FileDefaultsBackend>(path));
        for (const auto& [key, value] : values)
            d.set(key, value);
    }
    Defaults reopened(std::make_unique<FileDefaultsBackend>(path));
    EXPECT_EQ(reopened.all(), values);
}

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One missing brace must not cost every setting: the file is moved aside, never written over.
TEST(Defaults, UnreadableFileIsMovedAsideAndNeverOverwritten)
{
    struct Case
    {
        const char* name;
        QByteArray content; // empty: a FIFO stands at the path
    };
    const Case cases[] = {
        {"not JSON", "{\"zivadariFolder\": \"/data\", \"expansionEnabled\": false"},
        {"JSON but no object", "[1, 2]"},
        {"FIFO", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const QString path = dir.file(QStringLiteral("settings.json"));
        if (c.content.isEmpty()) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        Defaults d(std::make_unique<FileDefaultsBackend>(path));
        EXPECT_TRUE(d.keys().isEmpty());
        // Moved aside beside it, under a name that says so.
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("settings.json.damaged-*")}, QDir::AllEntries | QDir::System);
        ASSERT_EQ(aside.size(), 1);
        if (!c.content.isEmpty()) {
            EXPECT_EQ(contentOf(dir.file(aside.front())), c.content);
        }

        d.set(QStringLiteral("playSound"), true);
        Defaults reopened(std::make_unique<FileDefaultsBackend>(path));
        EXPECT_EQ(reopened.boolValue(QStringLiteral("playSound")), true);
    }
}

// What a newer version may write: kept exactly, through any number of saves, until the key is set again.
TEST(Defaults, ValuesOfUnknownFormsSurviveSaving)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.json"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"fraction": 2.5, "list": [1, "a", true], "object": {"x": {"y": null}}, "nothing": null,
                    "mixed": {"$double": 1, "other": 2}, "big": 1e300, "replaced": [2], "text": "t"})");
    }
    {
        Defaults d(std::make_unique<FileDefaultsBackend>(path));
        EXPECT_EQ(d.keys(), QStringList {"text"});
        d.set(QStringLiteral("replaced"), qint64(7));
        d.set(QStringLiteral("added"), true);
    }
    const auto written = JsonValue::parse(contentOf(path));
    ASSERT_TRUE(written && written->object());
    const auto expected = JsonValue::parse(R"({"fraction": 2.5, "list": [1, "a", true], "object": {"x": {"y": null}},
        "nothing": null, "mixed": {"$double": 1, "other": 2}, "big": 1e300, "replaced": 7, "text": "t",
        "added": true})");
    EXPECT_TRUE(identical(*written, *expected)) << contentOf(path).toStdString();
}

TEST(Defaults, TextsWithAByteOrderMarkRoundTrip)
{
    test::TempDir dir;
    const QString path = dir.file(QStringLiteral("settings.json"));
    const QString value = QChar(0xFEFF) + QStringLiteral("x");
    Defaults(std::make_unique<FileDefaultsBackend>(path)).set(QStringLiteral("abbreviationPrefix"), value);
    for (int launch = 0; launch < 3; ++launch) {
        Defaults d(std::make_unique<FileDefaultsBackend>(path));
        EXPECT_EQ(d.textValue(QStringLiteral("abbreviationPrefix")), value);
        d.set(QStringLiteral("launch"), qint64(launch));
    }
}

TEST(Defaults, NumbersBeyondTheIntegerRangeAreUnusable)
{
    // Written by hand or by another program: such values would make no integer and no printable date.
    JsonObject unknown;
    const auto values = FileDefaultsBackend::decode(
        R"({"big": 1e300, "small": -1e19, "when": {"$date": "x", "seconds": 1e300}, "ok": 12})", &unknown);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (DefaultsMap {{QStringLiteral("ok"), qint64(12)}}));
    EXPECT_EQ(unknown.size(), 3u);
}
