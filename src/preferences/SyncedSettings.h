#pragma once

#include "KeyShortcut.h"
#include "SyncedSetting.h"

#include <functional>
#include <optional>
#include <vector>

namespace zv {

class Defaults;
class KeyboardLayout;
class Preferences;

// The settings that travel through the settings file, in the order they are applied (a keep mode before the
// keep counts). Rows read and write the user defaults directly; the preferences reload afterwards.
std::vector<SyncedSetting> makeSyncedSettings(Defaults& defaults, const KeyboardLayout* layout);

// Runs after settings were applied from the file: the preferences reload (side effects for real changes only),
// then the appearance, both hot keys, the expander and the update-check observers are refreshed.
void applySyncedSettings(Preferences& preferences, const std::function<void()>& notifyUpdateCheckObservers);

// {} for no shortcut, else {"key_code", "modifiers" (names in a fixed order), "display"}.
JsonObject shortcutDictionary(const std::optional<KeyShortcut>& shortcut, const KeyboardLayout* layout);
// Nothing when the dictionary is no usable shortcut.
std::optional<KeyShortcut> shortcutFromDictionary(const JsonObject& dictionary);

std::optional<JsonValue> readBoolSetting(const Defaults& defaults, const QString& key, bool fallback);
void writeBoolSetting(Defaults& defaults, const QString& key, const JsonValue& value);

} // namespace zv
