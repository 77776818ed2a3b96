#pragma once

#include "preferences/Preferences.h"

namespace zv {

// Light or dark look for the application's own windows: the user's choice, where "system" follows the desktop's
// colour scheme. The kit's theme resolves its palette for it and repaints every window.
void applyAppearance(Preferences::Appearance appearance, bool desktopPrefersDark);

} // namespace zv
