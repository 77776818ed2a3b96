#pragma once

#include "SettingsAboutPage.h"
#include "SettingsPage.h"
#include "SettingsSection.h"

#include "uikit/UXChrome.h"
#include "uikit/UXFooter.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zv {

class SettingsNavigation;
class UXShell;

// The content of the settings window: the kit's shell with the six sections, its sidebar selection kept in step
// with the navigation, the coffee footer, the "Close" button, and the pages and header accessories handed in.
class SettingsRoot : public QWidget
{
    Q_OBJECT
public:
    SettingsRoot(SettingsNavigation& navigation, std::vector<SettingsPage> pages, UXFooter footer,
                 std::function<void()> onClose, UXChrome chrome = UXChrome::Window, QWidget* parent = nullptr);

    // The sidebar's footer: the coffee link and the application line.
    static UXFooter footer(const AppIdentity& app);
    // The sidebar's width for the six section titles and the footer.
    static int sidebarWidth(const AppIdentity& app);

    UXShell* shell() const { return m_shell; }
    // The page of a section, built on first request; an empty page for a section none was handed in for.
    QWidget* content(SettingsSection section);
    // The header accessory of a section, or none.
    QWidget* toolbar(SettingsSection section);

private:
    const SettingsPage* handedIn(SettingsSection section) const;

    SettingsNavigation& m_navigation;
    std::vector<SettingsPage> m_pages;
    UXShell* m_shell;
};

} // namespace zv
