#include "preferences/SyncedSettings.h"
#include "preferences/Preferences.h"

#include "core/Defaults.h"
#include "support/FakeKeyboardLayout.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

JsonValue json(const char* text)
{
    const Result<JsonValue> value = JsonValue::parse(text);
    EXPECT_TRUE(value) << text;
    return value.valueOr(JsonValue());
}

const SyncedSetting& rowOf(const std::vector<SyncedSetting>& rows, const QString& key)
{
    for (const SyncedSetting& row : rows) {
        if (row.key == key)
            return row;
    }
    ADD_FAILURE() << qPrintable(key);
    return rows.front();
}

QByteArray shortcutData(quint32 keyCode, quint64 modifiers)
{
    return KeyShortcut {keyCode, modifiers}.toJson();
}

} // namespace

TEST(SyncedSettings, TableOrderAndScopes)
{
    Defaults d;
    QStringList keys, systemKeys;
    for (const SyncedSetting& row : makeSyncedSettings(d, nullptr)) {
        keys << row.key;
        if (row.scope == SyncedSetting::Scope::System)
            systemKeys << row.key;
        EXPECT_TRUE(row.read()) << qPrintable(row.key);
    }
    EXPECT_EQ(keys,
              (QStringList {"appearance", "expansion.enabled", "expansion.prefix", "expansion.play_sound",
                            "expansion.animation", "expansion.typed_line_break", "updates.check_automatically",
                            "expansion.excluded_apps", "clipboard.keep_mode", "clipboard.keep_items",
                            "clipboard.keep_days", "shortcuts.clipboard_history", "shortcuts.search"}));
    EXPECT_EQ(systemKeys, (QStringList {"expansion.excluded_apps", "shortcuts.clipboard_history", "shortcuts.search"}));
}

TEST(SyncedSettings, ValuesWrittenToTheFile)
{
    struct Case
    {
        const char* syncKey;
        DefaultsMap stored;
        const char* expected;
    };
    const Case cases[] = {
        {"appearance", {}, R"("system")"},
        {"appearance", {{"appearance", QStringLiteral("Dark")}}, R"("system")"},
        {"expansion.enabled", {{"expansionEnabled", QStringLiteral("no")}}, "true"},
        {"expansion.prefix", {{"abbreviationPrefix", QStringLiteral("xx")}}, R"("xx")"},
        {"expansion.play_sound", {}, "false"},
        {"expansion.animation", {{"expansionAnimation", QStringLiteral("bogus")}}, R"("off")"},
        {"expansion.animation", {{"expansionAnimation", QStringLiteral("slide_in")}}, R"("slide_in")"},
        {"expansion.typed_line_break", {{"typedLineBreak", QStringLiteral("Return")}}, R"("shift_return")"},
        {"updates.check_automatically", {}, "true"},
        {"expansion.excluded_apps", {{"excludedApps", QStringLiteral("a")}}, "[]"},
        {"clipboard.keep_mode",
         {{"clipboardKeepMode", QStringLiteral("days")}, {"clipboardKeepDays", qint64(14)}},
         R"("items")"},
        {"clipboard.keep_days", {{"clipboardKeepDays", qint64(14)}}, "14"},
        {"clipboard.keep_items", {}, "50"},
        {"shortcuts.search", {}, R"({"key_code": 49, "modifiers": ["option"], "display": "⌥Space"})"},
        {"shortcuts.clipboard_history",
         {},
         R"({"key_code": 49, "modifiers": ["option", "shift"], "display": "⌥⇧Space"})"},
        {"shortcuts.search", {{"searchShortcut", QByteArray()}}, "{}"},
        // Each edition's default stands for the other's: another computer keeps the default that works there.
        {"shortcuts.search",
         {{"searchShortcut", shortcutData(49, 0x100000 | 0x20000)}},
         R"({"key_code": 49, "modifiers": ["option"], "display": "⌥Space"})"},
        {"shortcuts.search",
         {{"searchShortcut", shortcutData(49, 0x100000 | 0x80000)}},
         R"({"key_code": 49, "modifiers": ["option", "command"], "display": "⌥⌘Space"})"},
        // Bits beyond the four modifiers are never written.
        {"shortcuts.search",
         {{"searchShortcut", shortcutData(40, 0x100000 | 0x40000 | 0x10000)}},
         R"({"key_code": 40, "modifiers": ["control", "command"], "display": "⌃⌘K"})"},
    };
    test::FakeKeyboardLayout layout;
    layout.characters = {{40, QStringLiteral("k")}};
    for (const Case& c : cases) {
        Defaults d;
        for (const auto& [key, value] : c.stored)
            d.set(key, value);
        const auto rows = makeSyncedSettings(d, &layout);
        EXPECT_EQ(rowOf(rows, QString::fromLatin1(c.syncKey)).read(), json(c.expected))
            << c.syncKey << " " << c.expected;
    }
}

TEST(SyncedSettings, ValuesAcceptedFromTheFile)
{
    struct Case
    {
        const char* syncKey;
        const char* value;
        const char* defaultsKey;
        DefaultsValue stored; // std::monostate: nothing stored
    };
    const DefaultsValue nothing;
    const Case cases[] = {
        {"appearance", R"("dark")", "appearance", QStringLiteral("dark")},
        {"appearance", R"("Dark")", "appearance", nothing},
        {"expansion.enabled", "false", "expansionEnabled", false},
        {"expansion.enabled", "1", "expansionEnabled", nothing},
        {"expansion.enabled", R"("yes")", "expansionEnabled", nothing},
        {"expansion.prefix", R"("a")", "abbreviationPrefix", nothing},
        {"expansion.prefix", R"("")", "abbreviationPrefix", QString()},
        {"expansion.prefix", R"("\\")", "abbreviationPrefix", QStringLiteral("\\")},
        {"expansion.play_sound", "true", "playSound", true},
        {"expansion.animation", R"("slide_in")", "expansionAnimation", QStringLiteral("slide_in")},
        {"expansion.animation", R"("slideIn")", "expansionAnimation", nothing},
        {"expansion.typed_line_break", R"("return")", "typedLineBreak", QStringLiteral("return")},
        {"expansion.typed_line_break", R"("Return")", "typedLineBreak", nothing},
        {"updates.check_automatically", "false", "checkForUpdates", false},
        {"expansion.excluded_apps", R"(["a", 3, "b"])", "excludedApps", QStringList {"a", "b"}},
        {"expansion.excluded_apps", R"("a")", "excludedApps", nothing},
        {"expansion.excluded_apps", "[]", "excludedApps", QStringList {}},
        {"clipboard.keep_items", "75", "clipboardKeepItems", nothing},
        {"clipboard.keep_items", "100", "clipboardKeepItems", qint64(100)},
        {"clipboard.keep_items", "100.0", "clipboardKeepItems", qint64(100)},
        {"clipboard.keep_items", "50.5", "clipboardKeepItems", nothing},
        {"clipboard.keep_items", R"("100")", "clipboardKeepItems", nothing},
        {"clipboard.keep_days", "30", "clipboardKeepDays", qint64(30)},
        {"clipboard.keep_days", "14", "clipboardKeepDays", nothing},
        {"clipboard.keep_mode", R"("weekly")", "clipboardKeepMode", nothing},
        {"clipboard.keep_mode", R"("items")", "clipboardKeepMode", nothing}, // already the mode
        {"shortcuts.search", "{}", "searchShortcut", QByteArray()},
        {"shortcuts.search", R"("x")", "searchShortcut", nothing},
        {"shortcuts.search", R"({"key_code": 49})", "searchShortcut", nothing},
        {"shortcuts.search", R"({"key_code": 122})", "searchShortcut", shortcutData(122, 0)},
        // The other editions' default Option-Space is Alt+Space here, which window managers hold: it stands for
        // this edition's default.
        {"shortcuts.search", R"({"key_code": 49, "modifiers": ["option"]})", "searchShortcut",
         shortcutData(49, 0x100000 | 0x20000)},
        {"shortcuts.clipboard_history", R"({"key_code": 49, "modifiers": ["shift", "option"]})", "clipboardShortcut",
         shortcutData(49, 0x100000 | 0x80000)},
        {"shortcuts.search", R"({"key_code": 49, "modifiers": ["option", "command"]})", "searchShortcut",
         shortcutData(49, 0x100000 | 0x80000)},
        {"shortcuts.search", R"({"key_code": 49, "modifiers": ["shift"]})", "searchShortcut", nothing},
        {"shortcuts.search", R"({"key_code": 49, "modifiers": ["Option"]})", "searchShortcut", nothing},
        {"shortcuts.search", R"({"key_code": 49, "modifiers": [1, "command"]})", "searchShortcut",
         shortcutData(49, 0x100000)},
        {"shortcuts.search", R"({"key_code": 70000, "modifiers": ["command"]})", "searchShortcut", nothing},
        {"shortcuts.search", R"({"key_code": -1, "modifiers": ["command"]})", "searchShortcut", nothing},
        {"shortcuts.search", R"({"key_code": "49", "modifiers": ["command"]})", "searchShortcut", nothing},
        {"shortcuts.clipboard_history", R"({"key_code": 9, "modifiers": ["command"], "display": "⌥X"})",
         "clipboardShortcut", shortcutData(9, 0x100000)},
    };
    for (const Case& c : cases) {
        Defaults d;
        const auto rows = makeSyncedSettings(d, nullptr);
        rowOf(rows, QString::fromLatin1(c.syncKey)).write(json(c.value));
        EXPECT_EQ(d.value(QString::fromLatin1(c.defaultsKey)), c.stored) << c.syncKey << " " << c.value;
    }
}

TEST(SyncedSettings, KeepModeTakesTheStoredCountOfTheNewMode)
{
    struct Case
    {
        const char* name;
        DefaultsMap stored;
        const char* file; // members applied in table order
        ClipboardKeepRule expected;
    };
    const Case cases[] = {
        {"days with a stored days count outside the options",
         {{"clipboardKeepDays", qint64(14)}},
         R"({"clipboard.keep_mode": "days"})",
         ClipboardKeepRule::days(7)},
        {"days with an allowed stored count",
         {{"clipboardKeepDays", qint64(1)}},
         R"({"clipboard.keep_mode": "days"})",
         ClipboardKeepRule::days(1)},
        {"the counts follow the mode",
         {{"clipboardKeepDays", qint64(1)}},
         R"({"clipboard.keep_mode": "days", "clipboard.keep_days": 30})",
         ClipboardKeepRule::days(30)},
        {"back to items",
         {{"clipboardKeepMode", QStringLiteral("days")},
          {"clipboardKeepDays", qint64(7)},
          {"clipboardKeepItems", qint64(200)}},
         R"({"clipboard.keep_mode": "items"})",
         ClipboardKeepRule::items(200)},
    };
    for (const Case& c : cases) {
        Defaults d;
        for (const auto& [key, value] : c.stored)
            d.set(key, value);
        const JsonValue file = json(c.file);
        for (const SyncedSetting& row : makeSyncedSettings(d, nullptr)) {
            if (const JsonValue* member = file.member(row.key))
                row.write(*member);
        }
        EXPECT_EQ(Preferences::readClipboardKeep(d), c.expected) << c.name;
    }
}

TEST(SyncedSettings, ApplyingReloadsThenRefreshesEverythingInOrder)
{
    Defaults d;
    QStringList calls;
    Preferences::Ports ports {
        [&](Preferences::Appearance a) { calls << "appearance " + Preferences::rawValue(a); },
        [&] { calls << QStringLiteral("expander"); },
        [&](const std::optional<KeyShortcut>& s) { calls << (s ? "search set" : "search none"); },
        [&](const std::optional<KeyShortcut>& s) { calls << (s ? "clipboard set" : "clipboard none"); },
        [&] { calls << QStringLiteral("history"); },
    };
    Preferences p(d, ports);

    // Only the update check changed: every step still runs, and nothing reloads.
    d.set(QStringLiteral("checkForUpdates"), false);
    calls.clear();
    applySyncedSettings(p, [&] { calls << QStringLiteral("updates"); });
    EXPECT_EQ(calls, (QStringList {"appearance system", "search set", "clipboard none", "expander", "updates"}));

    d.set(QStringLiteral("appearance"), QStringLiteral("dark"));
    calls.clear();
    applySyncedSettings(p, [&] { calls << QStringLiteral("updates"); });
    EXPECT_EQ(
        calls,
        (QStringList {"appearance dark", "appearance dark", "search set", "clipboard none", "expander", "updates"}));
}
