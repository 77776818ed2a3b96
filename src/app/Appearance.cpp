#include "Appearance.h"

#include "uikit/UXTheme.h"

namespace zv {

void applyAppearance(Preferences::Appearance appearance, bool desktopPrefersDark)
{
    UXTheme::Choice choice = UXTheme::Choice::System;
    switch (appearance) {
    case Preferences::Appearance::System:
        choice = UXTheme::Choice::System;
        break;
    case Preferences::Appearance::Light:
        choice = UXTheme::Choice::Light;
        break;
    case Preferences::Appearance::Dark:
        choice = UXTheme::Choice::Dark;
        break;
    }
    UXTheme::shared().apply(choice, desktopPrefersDark);
}

} // namespace zv
