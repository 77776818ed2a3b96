#include "SyncedSettings.h"

#include "ExpansionEffect.h"
#include "Preferences.h"

#include "core/Defaults.h"
#include "core/Settings.h"
#include "platform/KeyCodes.h"

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

using Scope = SyncedSetting::Scope;

// A shortcut's modifiers in the settings-sync file, by the names the other editions write there: "control" is
// Super, "option" Alt, "command" Ctrl.
struct ModifierName
{
    const char* name;
    quint64 flag;
};
constexpr ModifierName modifierNames[] = {
    {"control", KeyShortcut::super},
    {"option", KeyShortcut::alt},
    {"shift", KeyShortcut::shift},
    {"command", KeyShortcut::ctrl},
};
constexpr quint64 nonShiftFlags = keys::ModifierFlags & ~keys::ShiftFlag;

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
    return {QString::fromLatin1(key), scope, std::move(read), std::move(write)};
}

SyncedSetting boolRow(Defaults& d, const char* syncKey, const Setting<bool>& setting)
{
    return row(
        syncKey, Scope::Shared, [&d, setting] { return readBoolSetting(d, setting.key, setting.fallback); },
        [&d, setting](const JsonValue& v) { writeBoolSetting(d, setting.key, v); });
}

// A string row that stores the value unchanged when `accepts` says so.
SyncedSetting textRow(Defaults& d, const char* syncKey, const Setting<QString>& setting,
                      std::function<std::optional<JsonValue>()> read, std::function<bool(const QString&)> accepts)
{
    return row(syncKey, Scope::Shared, std::move(read), [&d, setting, accepts](const JsonValue& v) {
        if (const auto s = stringOf(v); s && accepts(*s))
            setting.write(d, *s);
    });
}

// A count of the clipboard history's keep rule: the counts that `kind` allows, whatever the stored mode.
SyncedSetting countRow(Defaults& d, const char* syncKey, const Setting<qint64>& setting, ClipboardKeepRule::Kind kind)
{
    return row(
        syncKey, Scope::Shared, [&d, setting] { return JsonValue(setting.read(d)); },
        [&d, setting, kind](const JsonValue& v) {
            const auto n = wholeNumber(v);
            if (n && *n >= 0 && *n <= 1000 && ClipboardKeepRule {kind, int(*n)}.isAllowed())
                setting.write(d, *n);
        });
}

QString keepModeText(const Defaults& d)
{
    return Preferences::rawValue(Preferences::readClipboardKeep(d).kind);
}

void writeKeepMode(Defaults& d, const JsonValue& value)
{
    const auto mode = stringOf(value);
    const auto kind = mode ? Preferences::keepKindFromRawValue(*mode) : std::nullopt;
    if (!kind || *mode == keepModeText(d))
        return;
    const ClipboardKeepRule rule = Preferences::storedKeepRule(d, *kind).value_or(Preferences::defaultKeepRule(*kind));
    Preferences::writeClipboardKeep(rule, d);
}

// The two editions' defaults stand for each other in the file: each computer keeps a default that works there
// (the other editions' Option-Space is Alt+Space here, which window managers hold).
struct ShortcutDefaults
{
    KeyShortcut ours;
    KeyShortcut theirs;
};

SyncedSetting shortcutRow(Defaults& d, const char* syncKey, const Setting<QByteArray>& setting,
                          std::optional<KeyShortcut> (*readShortcut)(const Defaults&), ShortcutDefaults defaults,
                          const KeyboardLayout* layout)
{
    return row(
        syncKey, Scope::System,
        [&d, readShortcut, defaults, layout] {
            std::optional<KeyShortcut> shortcut = readShortcut(d);
            if (shortcut == defaults.ours)
                shortcut = defaults.theirs;
            return JsonValue(shortcutDictionary(shortcut, layout));
        },
        [&d, setting, defaults](const JsonValue& v) {
            const JsonObject* object = v.object();
            if (!object)
                return;
            if (!object->count(QStringLiteral("key_code"))) {
                setting.write(d, QByteArray());
                return;
            }
            if (const auto shortcut = shortcutFromDictionary(*object))
                setting.write(d, (*shortcut == defaults.theirs ? defaults.ours : *shortcut).toJson());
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
        d, "appearance", settings::appearance,
        [&d] { return JsonValue(Preferences::rawValue(Preferences::readAppearance(d))); },
        [](const QString& s) { return Preferences::appearanceFromRawValue(s).has_value(); }));
    rows.push_back(boolRow(d, "expansion.enabled", settings::expansionEnabled));
    rows.push_back(textRow(
        d, "expansion.prefix", settings::abbreviationPrefix,
        [&d] { return JsonValue(settings::abbreviationPrefix.read(d)); },
        [](const QString& s) { return Preferences::prefixChoices().contains(s); }));
    rows.push_back(boolRow(d, "expansion.play_sound", settings::playSound));
    rows.push_back(textRow(
        d, "expansion.animation", settings::expansionAnimation,
        [&d] { return JsonValue(rawValue(Preferences::readExpansionAnimation(d))); },
        [](const QString& s) { return expansionEffectFromRawValue(s).has_value(); }));
    rows.push_back(textRow(
        d, "expansion.typed_line_break", settings::typedLineBreak,
        [&d] { return JsonValue(Preferences::rawValue(Preferences::readTypedLineBreak(d))); },
        [](const QString& s) { return Preferences::typedLineBreakFromRawValue(s).has_value(); }));
    rows.push_back(boolRow(d, "updates.check_automatically", settings::checkForUpdates));
    rows.push_back(row(
        "expansion.excluded_apps", Scope::System,
        [&d] {
            JsonArray apps;
            for (const QString& app : settings::excludedApps.read(d))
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
            settings::excludedApps.write(d, apps);
        }));
    rows.push_back(row(
        "clipboard.keep_mode", Scope::Shared, [&d] { return JsonValue(keepModeText(d)); },
        [&d](const JsonValue& v) { writeKeepMode(d, v); }));
    rows.push_back(countRow(d, "clipboard.keep_items", settings::clipboardKeepItems, ClipboardKeepRule::Kind::Items));
    rows.push_back(countRow(d, "clipboard.keep_days", settings::clipboardKeepDays, ClipboardKeepRule::Kind::Days));
    rows.push_back(
        shortcutRow(d, "shortcuts.clipboard_history", settings::clipboardShortcut, &Preferences::readClipboardShortcut,
                    {Preferences::defaultClipboardShortcut, Preferences::otherEditionsClipboardShortcut}, layout));
    rows.push_back(shortcutRow(d, "shortcuts.search", settings::searchShortcut, &Preferences::readSearchShortcut,
                               {Preferences::defaultSearchShortcut, Preferences::otherEditionsSearchShortcut}, layout));
    return rows;
}

void applySyncedSettings(Preferences& preferences, const std::function<void()>& notifyUpdateCheckObservers)
{
    preferences.reloadFromDefaults();
    preferences.reapply();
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
        {QStringLiteral("key_code"), JsonValue(double(shortcut->keyCode))},
        {QStringLiteral("modifiers"), JsonValue(std::move(names))},
        {QStringLiteral("display"), JsonValue(shortcut->displayText(layout))},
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
    flags &= keys::ModifierFlags;

    const KeyShortcut shortcut {quint32(*keyCode), flags};
    if (KeyShortcut::functionKeyCodes().contains(shortcut.keyCode) || (flags & nonShiftFlags))
        return shortcut;
    return std::nullopt;
}

} // namespace zv
