#include "settings/SettingsSection.h"
#include "settings/SettingsNavigation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace zv;

TEST(SettingsSection, SixSectionsInSidebarOrderWithTitlesAndSymbols)
{
    struct Row
    {
        SettingsSection section;
        const char* id;
        const char* title;
        const char* symbol;
    };
    const Row rows[] = {
        {SettingsSection::Snippets, "zivadari", "Zivadari", "curlybraces"},
        {SettingsSection::General, "general", "General", "gearshape"},
        {SettingsSection::Expansion, "expansion", "Expansion", "keyboard"},
        {SettingsSection::Animation, "animation", "Animation", "sparkles"},
        {SettingsSection::Clipboard, "clipboard", "Clipboard History", "list.clipboard"},
        {SettingsSection::About, "about", "About", "info.circle"},
    };
    ASSERT_EQ(settingsSections::all.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        EXPECT_EQ(settingsSections::all[i], row.section);
        EXPECT_EQ(settingsSections::id(row.section), QLatin1String(row.id));
        EXPECT_EQ(settingsSections::fromId(QLatin1String(row.id)), row.section);
        const UXSection drawn = settingsSections::uxSection(row.section);
        EXPECT_EQ(drawn.title, QString::fromUtf8(row.title));
        EXPECT_EQ(drawn.symbol, QLatin1String(row.symbol));
        EXPECT_EQ(drawn.attention, std::nullopt);
    }
    EXPECT_EQ(settingsSections::fromId(QStringLiteral("Zivadari")), std::nullopt);
    EXPECT_EQ(settingsSections::fromId(QString()), std::nullopt);
}

TEST(SettingsNavigation, StartsOnGeneralAndNotifiesOnlyRealChanges)
{
    SettingsNavigation navigation;
    EXPECT_EQ(navigation.section(), SettingsSection::General);
    QSignalSpy changed(&navigation, &SettingsNavigation::sectionChanged);
    navigation.setSection(SettingsSection::General);
    EXPECT_EQ(changed.count(), 0);
    navigation.setSection(SettingsSection::About);
    navigation.setSection(SettingsSection::About);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(navigation.section(), SettingsSection::About);
}
