#pragma once

#include "Defaults.h"

#include <optional>
#include <variant>

namespace zv {

// One key of the user defaults: the type its value is stored as and the value that stands for it while the key is
// absent or holds another type. `T` is one of the types of DefaultsValue.
template <typename T> struct Setting
{
    QString key;
    T fallback;

    // What the key holds, or nothing when it is absent or of another type.
    std::optional<T> stored(const Defaults& defaults) const { return storedValue(defaults.value(key)); }
    // The same in values read from a defaults file.
    std::optional<T> stored(const DefaultsMap& values) const
    {
        const auto it = values.find(key);
        return it == values.end() ? std::nullopt : storedValue(it->second);
    }
    T read(const Defaults& defaults) const { return stored(defaults).value_or(fallback); }
    void write(Defaults& defaults, const T& value) const { defaults.set(key, value); }
    void remove(Defaults& defaults) const { defaults.remove(key); }

private:
    static std::optional<T> storedValue(const DefaultsValue& value)
    {
        if (const T* v = std::get_if<T>(&value))
            return *v;
        return std::nullopt;
    }
};

} // namespace zv
