#pragma once

#include "core/Settings.h"

#include <vector>

namespace zv {

// How much the clipboard history keeps: at most `count` items, or the items of the last `count` days.
struct ClipboardKeepRule
{
    enum class Kind { Items, Days };

    Kind kind = Kind::Items;
    int count = int(settings::clipboardKeepItems.fallback);

    static ClipboardKeepRule items(int n) { return {Kind::Items, n}; }
    static ClipboardKeepRule days(int n) { return {Kind::Days, n}; }

    // The only rules the settings offer and accept: items 10, 25, 50, 100, 200, then days 1, 7, 30.
    static const std::vector<ClipboardKeepRule>& options();
    bool isAllowed() const;

    friend bool operator==(const ClipboardKeepRule&, const ClipboardKeepRule&) = default;
};

inline const std::vector<ClipboardKeepRule>& ClipboardKeepRule::options()
{
    static const std::vector<ClipboardKeepRule> all {items(10),  items(25), items(50), items(100),
                                                     items(200), days(1),   days(7),   days(30)};
    return all;
}

inline bool ClipboardKeepRule::isAllowed() const
{
    for (const ClipboardKeepRule& rule : options()) {
        if (rule == *this)
            return true;
    }
    return false;
}

} // namespace zv
