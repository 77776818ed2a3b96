#include "SettingsSection.h"

#include <QCoreApplication>

namespace zv::settingsSections {

namespace {

// The translators' context of the section titles.
struct SectionTitles
{
    Q_DECLARE_TR_FUNCTIONS(SettingsSection)
};

} // namespace

QString title(SettingsSection section)
{
    switch (section) {
    case SettingsSection::Snippets:
        return SectionTitles::tr("Zivadari",
                                 "Settings: the section with the snippets, groups and editor, and the General group "
                                 "about where snippets are kept");
    case SettingsSection::General:
        return SectionTitles::tr("General", "Settings section");
    case SettingsSection::Expansion:
        return SectionTitles::tr("Expansion", "Settings section: expanding abbreviations while typing");
    case SettingsSection::Animation:
        return SectionTitles::tr("Animation", "Settings section: the effect when an abbreviation is replaced");
    case SettingsSection::Clipboard:
        return SectionTitles::tr("Clipboard History", "Settings section, menu bar menu item and panel title");
    case SettingsSection::About:
        return SectionTitles::tr("About", "Settings section");
    }
    return {};
}

QString symbolName(SettingsSection section)
{
    switch (section) {
    case SettingsSection::Snippets:
        return QStringLiteral("curlybraces");
    case SettingsSection::General:
        return QStringLiteral("gearshape");
    case SettingsSection::Expansion:
        return QStringLiteral("keyboard");
    case SettingsSection::Animation:
        return QStringLiteral("sparkles");
    case SettingsSection::Clipboard:
        return QStringLiteral("list.clipboard");
    case SettingsSection::About:
        return QStringLiteral("info.circle");
    }
    return {};
}

QString id(SettingsSection section)
{
    switch (section) {
    case SettingsSection::Snippets:
        return QStringLiteral("zivadari");
    case SettingsSection::General:
        return QStringLiteral("general");
    case SettingsSection::Expansion:
        return QStringLiteral("expansion");
    case SettingsSection::Animation:
        return QStringLiteral("animation");
    case SettingsSection::Clipboard:
        return QStringLiteral("clipboard");
    case SettingsSection::About:
        return QStringLiteral("about");
    }
    return {};
}

std::optional<SettingsSection> fromId(const QString& name)
{
    for (SettingsSection section : all)
        if (id(section) == name)
            return section;
    return std::nullopt;
}

UXSection uxSection(SettingsSection section)
{
    return {id(section), title(section), symbolName(section), std::nullopt};
}

} // namespace zv::settingsSections
