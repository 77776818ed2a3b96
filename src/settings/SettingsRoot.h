#pragma once

#include "SettingsSection.h"
#include "SettingsServices.h"

#include "uikit/UXAboutPage.h"
#include "uikit/UXChrome.h"
#include "uikit/UXFooter.h"

#include <QWidget>

#include <functional>

namespace zv {

class SettingsNavigation;
class SyncSettingsSwitch;
class UXShell;

// The content of the settings window: the kit's shell with the six sections, its sidebar selection kept in step
// with the navigation, the coffee footer, the "Close" button, each section's page and the library's toolbar in
// the header of the Zivadari section.
class SettingsRoot : public QWidget
{
    Q_OBJECT
public:
    SettingsRoot(SettingsNavigation& navigation, const SettingsServices& services, const SettingsShell& shell,
                 SyncSettingsSwitch& syncSwitch, std::function<void()> onClose, UXChrome chrome = UXChrome::Window,
                 QWidget* parent = nullptr);

    // The sidebar's footer: the coffee link and the application line.
    static UXFooter footer(const SettingsShell& shell);
    // The sidebar's width for the six section titles and the footer.
    static int sidebarWidth(const SettingsShell& shell);
    // What the About page shows now: the links depend on whether a review was sent.
    static UXAboutContent aboutContent(const SettingsShell& shell);

    UXShell* shell() const { return m_shell; }
    // The page of a section, built on first request.
    QWidget* content(SettingsSection section);
    // The header accessory of a section: only the Zivadari section has one.
    QWidget* toolbar(SettingsSection section);

private:
    QWidget* makeAboutPage();

    SettingsNavigation& m_navigation;
    SettingsServices m_services;
    SettingsShell m_app;
    SyncSettingsSwitch& m_syncSwitch;
    UXShell* m_shell;
};

} // namespace zv
