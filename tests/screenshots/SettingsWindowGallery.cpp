// The settings window on each section, over the settings tests' rig filled with demonstration content.
#include "Gallery.h"

#include "../settings/SettingsRig.h"
#include "app/AppInfo.h"
#include "settings/SettingsNavigation.h"
#include "settings/SettingsRoot.h"
#include "support/FakeGlobalShortcuts.h"
#include "uikit/UXWindow.h"

#include <QVBoxLayout>

namespace zv::gallery {

namespace {

using namespace zv::test;

struct SettingsDemo
{
    SettingsDemo()
    {
        const char* const names[][3] = {
            {"Address", ";addr", "Hauptstrasse 12\n8001 Zürich"},
            {"Best regards", ";br", "Best regards,\nAnna"},
            {"Meeting link", ";meet", "Join the call: https://meet.example/anna-weekly"},
            {"Thanks", ";thx", "Thank you very much for your help!"},
        };
        for (const auto& row : names) {
            Snippet s = rig.store->addSnippet(std::nullopt);
            s.name = QString::fromUtf8(row[0]);
            s.abbreviation = QString::fromUtf8(row[1]);
            s.text = QString::fromUtf8(row[2]);
            rig.store->update(s);
        }
        rig.general.makeReviewSection = &makeReviewGroup;
        rig.general.makeUpdateSection = &makeUpdateGroup;
        rig.general.makeInstallCountSection = &makeInstallCountGroup;
        rig.app.smallIcon = [](bool dark) { return smallAppIcon(dark); };
        rig.app.icon = appIcon().pixmap(QSize(UXAboutPage::iconSize, UXAboutPage::iconSize), 2.0);
    }

    void syncWith(const QString& name)
    {
        if (rig.sync.isActive())
            return;
        rig.dialogs.folders.push_back(rig.makeFolder(name));
        rig.syncSwitch->setIsOn(true);
        rig.laterTurns();
    }

    SettingsRig rig;
};

SettingsDemo& demo()
{
    static auto* shared = new SettingsDemo; // outlives every window drawn
    return *shared;
}

QWidget* settingsWindow(SettingsSection section)
{
    SettingsDemo& d = demo();
    auto* window = new UXWindow;
    auto* navigation = new SettingsNavigation(window);
    navigation->setSection(section);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsRoot(*navigation, d.rig.pages(), SettingsRoot::footer(d.rig.app), [] {}));
    return window;
}

} // namespace

QWidget* makeSettingsSnippets()
{
    return settingsWindow(SettingsSection::Snippets);
}

QWidget* makeSettingsGeneral()
{
    return settingsWindow(SettingsSection::General);
}

QWidget* makeSettingsGeneralSyncing()
{
    demo().syncWith(QStringLiteral("Dropbox/Settings"));
    return settingsWindow(SettingsSection::General);
}

// On a Wayland desktop whose portal offers no global shortcuts: the page gives the command to bind.
QWidget* makeSettingsGeneralWayland()
{
    static auto* desktop = new FakeGlobalShortcuts;
    desktop->answer(GlobalShortcuts::State::Missing);
    demo().rig.globalShortcuts = desktop;
    return settingsWindow(SettingsSection::General);
}

QWidget* makeSettingsExpansion()
{
    return settingsWindow(SettingsSection::Expansion);
}

QWidget* makeSettingsAnimation()
{
    return settingsWindow(SettingsSection::Animation);
}

QWidget* makeSettingsClipboard()
{
    return settingsWindow(SettingsSection::Clipboard);
}

QWidget* makeSettingsAbout()
{
    return settingsWindow(SettingsSection::About);
}

} // namespace zv::gallery
