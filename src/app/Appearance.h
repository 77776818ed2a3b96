#pragma once

#include "preferences/Preferences.h"

namespace zv {

// Light or dark look for the application's own windows. Qt has no colour-scheme switch of its own, so a dark
// choice is a dark palette on the Fusion style; "system" follows the desktop's preference.
void applyAppearance(Preferences::Appearance appearance, bool desktopPrefersDark);

} // namespace zv
