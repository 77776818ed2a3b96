#include "SyncedSettings.h"

#include "ExpansionEffect.h"
#include "Preferences.h"

#include "core/Defaults.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

using Scope = SyncedSetting::Scope;

struct ModifierName
{
    const char* name;
    quint64 flag;
};
constexpr ModifierName modifierNames[] = {
    { "control", KeyShortcut::control },
    { "option", KeyShortcut::option },
    { "shift", KeyShortcut::shift },
    { "command", KeyShortcut::command },
};
constexpr quint64 modifierMask = 0x1e0000;
constexpr quint64 nonShiftMask = 0x1c0000;

std::optional<qint64> wholeNumber(const JsonValue& value)
{
    const double* n = value.number();
    if (!n || !std::isfinite(*n) || std::floor(*n) != *n || std::abs(*n) > 9.0e15)
        return std::nullopt;
    return qint64(*n);
}

std::optional<QString> stringOf(const JsonValue& value)
{
    if (const QString* s = value.string())
        return *s;
    return std::nullopt;
}

SyncedSetting row(const char* key, Scope scope, std::function<std::optional<JsonValue>()> read,
                  std::function<void(const JsonValue&)> write)
{
    return { QString::fromLatin1(key), scope, std::move(read), std::move(write) };
}

SyncedSetting boolRow(Defaults& d, const char* syncKey, const QString& key, bool fallback)
{
    return row(
        syncKey, Scope::Shared, [&d, key, fallback] { return readBoolSetting(d, key, fallback); },
        [&d, key](const JsonValue& v) { writeBoolSetting(d, key, v); });
}

// A string row that stores the value unchanged when `accepts` says so.
SyncedSetting textRow(Defaults& d, const char* syncKey, const QString& key,
                      std::function<std::optional<JsonValue>()> read, std::function<bool(const QString&)> accepts)
{
    return row(syncKey, Scope::Shared, std::move(read), [&d, key, accepts](const JsonValue& v) {
        if (const auto s = stringOf(v); s && accepts(*s))
            d.set(key, *s);
    });
}

SyncedSetting countRow(Defaults& d, const char* syncKey, const QString& key, qint64 fallback,
                       std::initializer_list<qint64> allowed)
{
    const std::vector<qint64> allowedCounts(allowed);
    return row(
        syncKey, Scope::Shared, [&d, key, fallback] { return JsonValue(d.integerValue(key).value_or(fallback)); },
        [&d, key, allowedCounts](const JsonValue& v) {
            const auto n = wholeNumber(v);
            if (n && std::find(allowedCounts.begin(), allowedCounts.end(), *n) != allowedCounts.end())
                d.set(key, *n);
        });
}

QString keepModeText(const Defaults& d)
{
    return Preferences::readClipboardKeep(d).kind == ClipboardKeepRule::Kind::Days ? QStringLiteral("days")
                                                                                   : QStringLiteral("items");
}

void writeKeepMode(Defaults& d, const JsonValue& value)
{
    const auto mode = stringOf(value);
    if (!mode || (*mode != QStringLiteral("items") && *mode != QStringLiteral("days")) || *mode == keepModeText(d))
        return;
    const bool days = *mode == QStringLiteral("days");
    const qint64 count = days ? d.integerValue(QStringLiteral("clipboardKeepDays")).value_or(7)
                              : d.integerValue(QStringLiteral("clipboardKeepItems")).value_or(50);
    const auto kind = days ? ClipboardKeepRule::Kind::Days : ClipboardKeepRule::Kind::Items;
    ClipboardKeepRule rule = days ? ClipboardKeepRule::days(7) : ClipboardKeepRule::items(50);
    if (count >= 0 && count <= 1000 && ClipboardKeepRule { kind, int(count) }.isAllowed())
        rule = { kind, int(count) };
    Preferences::writeClipboardKeep(rule, d);
}

SyncedSetting shortcutRow(Defaults& d, const char* syncKey, const QString& key,
                          std::optional<KeyShortcut> (*readShortcut)(const Defaults&), const KeyboardLayout* layout)
{
    return row(
        syncKey, Scope::System,
        [&d, readShortcut, layout] { return JsonValue(shortcutDictionary(readShortcut(d), layout)); },
        [&d, key](const JsonValue& v) {
            const JsonObject* object = v.object();
            if (!object)
                return;
            if (!object->count(QStringLiteral("key_code"))) {
                d.set(key, QByteArray());
                return;
            }
            if (const auto shortcut = shortcutFromDictionary(*object))
                d.set(key, shortcut->toJson());
        });
}

} // namespace

std::optional<JsonValue> readBoolSetting(const Defaults& defaults, const QString& key, bool fallback)
{
    return JsonValue(defaults.boolValue(key).value_or(fallback));
}

void writeBoolSetting(Defaults& defaults, const QString& key, const JsonValue& value)
{
    if (const bool* b = value.boolean())
        defaults.set(key, *b);
}

std::vector<SyncedSetting> makeSyncedSettings(Defaults& d, const KeyboardLayout* layout)
{
    std::vector<SyncedSetting> rows;
    rows.push_back(textRow(
        d, "appearance", QStringLiteral("appearance"),
        [&d] { return JsonValue(Preferences::rawValue(Preferences::readAppearance(d))); },
        [](const QString& s) { return Preferences::appearanceFromRawValue(s).has_value(); }));
    rows.push_back(boolRow(d, "expansion.enabled", QStringLiteral("expansionEnabled"), true));
    rows.push_back(textRow(
        d, "expansion.prefix", QStringLiteral("abbreviationPrefix"),
        [&d] { return JsonValue(d.textValue(QStringLiteral("abbreviationPrefix")).value_or(QStringLiteral(";"))); },
        [](const QString& s) { return Preferences::prefixChoices().contains(s); }));
    rows.push_back(boolRow(d, "expansion.play_sound", QStringLiteral("playSound"), false));
    rows.push_back(textRow(
        d, "expansion.animation", QStringLiteral("expansionAnimation"),
        [&d] {
            const auto raw = d.textValue(QStringLiteral("expansionAnimation"));
            const auto effect = raw ? expansionEffectFromRawValue(*raw) : std::nullopt;
            return JsonValue(rawValue(effect.value_or(ExpansionEffect::Off)));
        },
        [](const QString& s) { return expansionEffectFromRawValue(s).has_value(); }));
    rows.push_back(textRow(
        d, "expansion.typed_line_break", QStringLiteral("typedLineBreak"),
        [&d] { return JsonValue(Preferences::rawValue(Preferences::readTypedLineBreak(d))); },
        [](const QString& s) { return s == QStringLiteral("shift_return") || s == QStringLiteral("return"); }));
    rows.push_back(boolRow(d, "updates.check_automatically", QStringLiteral("checkForUpdates"), true));
    rows.push_back(row(
        "expansion.excluded_apps", Scope::System,
        [&d] {
            JsonArray apps;
            for (const QString& app : d.textListValue(QStringLiteral("excludedApps")).value_or(QStringList {}))
                apps.emplace_back(app);
            return JsonValue(std::move(apps));
        },
        [&d](const JsonValue& v) {
            const JsonArray* array = v.array();
            if (!array)
                return;
            QStringList apps;
            for (const JsonValue& element : *array) {
                if (const QString* s = element.string())
                    apps << *s;
            }
            d.set(QStringLiteral("excludedApps"), apps);
        }));
    rows.push_back(row(
        "clipboard.keep_mode", Scope::Shared, [&d] { return JsonValue(keepModeText(d)); },
        [&d](const JsonValue& v) { writeKeepMode(d, v); }));
    rows.push_back(
        countRow(d, "clipboard.keep_items", QStringLiteral("clipboardKeepItems"), 50, { 10, 25, 50, 100, 200 }));
    rows.push_back(countRow(d, "clipboard.keep_days", QStringLiteral("clipboardKeepDays"), 7, { 1, 7, 30 }));
    rows.push_back(shortcutRow(d, "shortcuts.clipboard_history", QStringLiteral("clipboardShortcut"),
                               &Preferences::readClipboardShortcut, layout));
    rows.push_back(
        shortcutRow(d, "shortcuts.search", QStringLiteral("searchShortcut"), &Preferences::readSearchShortcut, layout));
    return rows;
}

void applySyncedSettings(Preferences& preferences, const std::function<void()>& notifyUpdateCheckObservers)
{
    preferences.reloadFromDefaults();
    preferences.applyAppearance();
    const Preferences::Ports& ports = preferences.ports();
    if (ports.registerSearchShortcut)
        ports.registerSearchShortcut(preferences.searchShortcut());
    if (ports.registerClipboardShortcut)
        ports.registerClipboardShortcut(preferences.activeClipboardShortcut());
    if (ports.refreshExpander)
        ports.refreshExpander();
    if (notifyUpdateCheckObservers)
        notifyUpdateCheckObservers();
}

JsonObject shortcutDictionary(const std::optional<KeyShortcut>& shortcut, const KeyboardLayout* layout)
{
    if (!shortcut)
        return {};
    JsonArray names;
    for (const ModifierName& m : modifierNames) {
        if (shortcut->modifiers & m.flag)
            names.emplace_back(QString::fromLatin1(m.name));
    }
    return {
        { QStringLiteral("key_code"), JsonValue(double(shortcut->keyCode)) },
        { QStringLiteral("modifiers"), JsonValue(std::move(names)) },
        { QStringLiteral("display"), JsonValue(shortcut->displayText(layout)) },
    };
}

std::optional<KeyShortcut> shortcutFromDictionary(const JsonObject& dictionary)
{
    const auto keyCodeMember = dictionary.find(QStringLiteral("key_code"));
    if (keyCodeMember == dictionary.end())
        return std::nullopt;
    const std::optional<qint64> keyCode = wholeNumber(keyCodeMember->second);
    if (!keyCode || *keyCode < 0 || *keyCode > 65535)
        return std::nullopt;

    quint64 flags = 0;
    const auto modifiersMember = dictionary.find(QStringLiteral("modifiers"));
    if (modifiersMember != dictionary.end() && modifiersMember->second.array()) {
        for (const JsonValue& element : *modifiersMember->second.array()) {
            const QString* name = element.string();
            if (!name)
                continue;
            const ModifierName* found = nullptr;
            for (const ModifierName& m : modifierNames) {
                if (*name == QLatin1String(m.name))
                    found = &m;
            }
            if (!found)
                return std::nullopt;
            flags |= found->flag;
        }
    }
    flags &= modifierMask;

    const KeyShortcut shortcut { quint32(*keyCode), flags };
    if (KeyShortcut::functionKeyCodes().contains(shortcut.keyCode) || (flags & nonShiftMask))
        return shortcut;
    return std::nullopt;
}

} // namespace zv
