#pragma once

#include "preferences/Preferences.h"

namespace zv {

// The desktop's colour scheme preference (the freedesktop portal's setting): dark when the user asked for dark.
bool desktopPrefersDark();

// Light or dark look for the application's own windows. Qt has no colour-scheme switch of its own, so a dark
// choice is a dark palette on the Fusion style; "system" follows the desktop's preference.
void applyAppearance(Preferences::Appearance appearance);

// Whether our windows are drawn dark right now.
bool isDarkAppearance();

} // namespace zv
