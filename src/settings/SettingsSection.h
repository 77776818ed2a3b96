#pragma once

#include "uikit/UXSection.h"

#include <QString>

#include <array>
#include <optional>

namespace zv {

// The sections of the settings window, in sidebar order.
enum class SettingsSection { Snippets, General, Expansion, Animation, Clipboard, About };

namespace settingsSections {

inline constexpr std::array<SettingsSection, 6> all {SettingsSection::Snippets,  SettingsSection::General,
                                                     SettingsSection::Expansion, SettingsSection::Animation,
                                                     SettingsSection::Clipboard, SettingsSection::About};

// The sidebar row's title, looked up in the current language at each call.
QString title(SettingsSection section);
// The symbol name of the sidebar row.
QString symbolName(SettingsSection section);
// The stable name of the section where a text has to name it: the kit's sidebar rows, which it tells apart
// by name ("zivadari", "general", ...). Within the program a section is passed as the enum.
QString id(SettingsSection section);
std::optional<SettingsSection> fromId(const QString& id);
// The section as the kit's shell draws it: no section carries an attention dot.
UXSection uxSection(SettingsSection section);

} // namespace settingsSections

} // namespace zv
