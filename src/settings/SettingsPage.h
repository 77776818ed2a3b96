#pragma once

#include "SettingsSection.h"

#include <functional>

class QWidget;

namespace zv {

// One section of the settings window as the composition root hands it in: its page, made on the section's first
// showing with only the page's own dependencies, and the accessory of the window's header while the section shows
// (the library's toolbar), when it has one.
struct SettingsPage
{
    SettingsSection section;
    std::function<QWidget*()> makePage;
    std::function<QWidget*()> makeToolbar = {};
};

} // namespace zv
