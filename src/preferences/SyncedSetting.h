#pragma once

#include "core/JsonValue.h"

#include <QString>

#include <functional>
#include <optional>

namespace zv {

// One setting that the settings sync carries: its member name in the file, where it lives there, and how its
// value is read from and stored into the user defaults. `write` validates what the file holds and ignores what it
// cannot use.
struct SyncedSetting
{
    enum class Scope { Shared, System };

    QString key;
    Scope scope = Scope::Shared;
    std::function<std::optional<JsonValue>()> read;
    std::function<void(const JsonValue&)> write;
};

} // namespace zv
