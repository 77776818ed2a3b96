#include "preferences/SettingsSyncFile.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

const QString app = QStringLiteral("zivadari");

JsonObject object(const char* json)
{
    const Result<JsonValue> value = JsonValue::parse(json);
    EXPECT_TRUE(value && value->isObject()) << json;
    return value && value->object() ? *value->object() : JsonObject {};
}

const JsonValue& at(const JsonObject& o, std::initializer_list<const char*> path)
{
    static const JsonValue missing;
    const JsonObject* current = &o;
    const JsonValue* value = &missing;
    for (const char* key : path) {
        auto it = current ? current->find(QString::fromLatin1(key)) : JsonObject::const_iterator {};
        if (!current || it == current->end())
            return missing;
        value = &it->second;
        current = value->object();
    }
    return *value;
}

} // namespace

TEST(SettingsSyncFile, AcceptsAndRejects)
{
    using E = SettingsSyncFile::ReadError;
    struct Case
    {
        const char* bytes;
        std::optional<E> error;
    };
    const Case cases[] = {
        {"", E::Unreadable},
        {"[1]", E::Unreadable},
        {"\"text\"", E::Unreadable},
        {"5", E::Unreadable},
        {"{", E::Unreadable},
        {"{}", std::nullopt},
        {R"({"app": 5})", std::nullopt},
        {R"({"app": "zivadari", "format": 1})", std::nullopt},
        {R"({"format": "2"})", std::nullopt},
        {R"({"format": 1.5})", std::nullopt},
        {R"({"format": 2})", E::NewerFormat},
        {R"({"app": "other", "format": 3})", E::OtherApp},
        {R"({"app": "Zivadari"})", E::OtherApp},
    };
    for (const Case& c : cases) {
        const auto result = SettingsSyncFile::read(c.bytes, app);
        if (c.error)
            EXPECT_EQ(std::get_if<E>(&result) ? std::optional(*std::get_if<E>(&result)) : std::nullopt, c.error)
                << c.bytes;
        else
            EXPECT_TRUE(std::holds_alternative<SettingsSyncFile::Contents>(result)) << c.bytes;
    }
}

TEST(SettingsSyncFile, ModifiedDate)
{
    const Date base = *Date::fromIso(u"2025-03-01T10:15:30Z");
    struct Case
    {
        const char* bytes;
        std::optional<Date> modified;
    };
    const Case cases[] = {
        {R"({"modified": "2025-03-01T10:15:30Z"})", base},
        {R"({"modified": "2025-03-01T10:15:30.250Z"})", base.plus(0.25)},
        {R"({"modified": "2025-03-01T12:15:30+02:00"})", base},
        {R"({"modified": 17})", std::nullopt},
        {R"({"modified": "yesterday"})", std::nullopt},
        {R"({"modified": "2025-03-01"})", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto result = SettingsSyncFile::read(c.bytes, app);
        ASSERT_TRUE(std::holds_alternative<SettingsSyncFile::Contents>(result)) << c.bytes;
        EXPECT_EQ(std::get<SettingsSyncFile::Contents>(result).modified, c.modified) << c.bytes;
    }
}

TEST(SettingsSyncFile, NewVersionKeepsWhatItDoesNotWrite)
{
    const JsonObject existing = object(R"({
        "extra": [1, 2],
        "settings": "x",
        "writer": {"system": "windows", "version": "9", "sync_id": "A", "build": 77},
        "system_settings": {"windows": "x", "mac": {"shortcuts.search": {}}, "linux": {"kept": true}, "bsd": 1}
    })");
    const Date stamp = Date::fromIso(u"2025-03-01T10:15:30Z")->plus(0.9);
    const JsonObject root = SettingsSyncFile::makeRoot(existing, app, object(R"({"appearance": "dark"})"),
                                                       object(R"({"expansion.excluded_apps": ["a"]})"), stamp,
                                                       QStringLiteral("1.0"), QStringLiteral("ID"));

    EXPECT_EQ(at(root, {"format"}), JsonValue(1));
    EXPECT_EQ(at(root, {"app"}), JsonValue("zivadari"));
    EXPECT_EQ(at(root, {"modified"}), JsonValue("2025-03-01T10:15:30Z"));
    EXPECT_EQ(at(root, {"extra"}), at(existing, {"extra"}));
    EXPECT_EQ(at(root, {"writer"}), JsonValue(object(R"({"system": "linux", "version": "1.0", "sync_id": "ID",
        "build": 77})")));
    EXPECT_EQ(at(root, {"settings"}), JsonValue(object(R"({"appearance": "dark"})")));
    EXPECT_EQ(at(root, {"system_settings"}), JsonValue(object(R"({"windows": "x", "bsd": 1,
        "mac": {"shortcuts.search": {}}, "linux": {"kept": true, "expansion.excluded_apps": ["a"]}})")));

    const JsonObject fresh = SettingsSyncFile::makeRoot({}, app, {}, {}, stamp, {}, QStringLiteral("ID"));
    EXPECT_EQ(at(fresh, {"system_settings"}), JsonValue(object(R"({"windows": {}, "mac": {}, "linux": {}})")));
}

TEST(SettingsSyncFile, WrittenTextIsSortedWithUnescapedSlashes)
{
    const QByteArray text = SettingsSyncFile::serialise(object(R"({"b": {"z": 1, "a": "x/y"}, "a": 2})"));
    EXPECT_LT(text.indexOf("\"a\": 2"), text.indexOf("\"b\""));
    EXPECT_LT(text.indexOf("\"a\": \"x/y\""), text.indexOf("\"z\""));
    EXPECT_EQ(text.indexOf("\\/"), -1);
}
