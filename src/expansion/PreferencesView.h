#pragma once

#include "preferences/ExpansionEffect.h"

#include <QStringList>

namespace zv {

// The settings the expansion engine reads at the moment it needs them. The application adapts the shared
// preferences to this; the engine never writes them.
class PreferencesView
{
public:
    virtual ~PreferencesView() = default;

    virtual bool expansionEnabled() const = 0;
    // Application identifiers in which nothing expands (exact comparison).
    virtual QStringList excludedApps() const = 0;
    virtual ExpansionEffect expansionAnimation() const = 0;
    virtual bool playSound() const = 0;
    // True when typed line breaks are posted as Shift-Return, so the typewriter may type across them; false when
    // typing stops at the first line break and the rest is pasted.
    virtual bool typesAcrossLineBreaks() const = 0;
};

} // namespace zv
