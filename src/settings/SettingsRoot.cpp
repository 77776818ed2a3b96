#include "SettingsRoot.h"

#include "SettingsNavigation.h"

#include "uikit/CoffeeMug.h"
#include "uikit/UXPage.h"
#include "uikit/UXShell.h"

#include <QVBoxLayout>

#include <algorithm>

namespace zv {

SettingsRoot::SettingsRoot(SettingsNavigation& navigation, std::vector<SettingsPage> pages, UXFooter footer,
                           std::function<void()> onClose, UXChrome chrome, QWidget* parent)
    : QWidget(parent)
    , m_navigation(navigation)
    , m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("settingsRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    UXShell::Pages shellPages;
    shellPages.page = [this](const UXSection& section) {
        return content(settingsSections::fromId(section.id).value_or(SettingsSection::General));
    };
    shellPages.accessory = [this](const UXSection& section) {
        return toolbar(settingsSections::fromId(section.id).value_or(SettingsSection::General));
    };
    //: Settings: the button at the top right that closes Settings (Esc too)
    m_shell = new UXShell(chrome, tr("Close", "Settings: the button at the top right that closes Settings (Esc too)"),
                          QStringLiteral("Zivadari"), std::move(footer), std::move(shellPages));
    std::vector<UXSection> sections;
    for (SettingsSection section : settingsSections::all)
        sections.push_back(settingsSections::uxSection(section));
    m_shell->setSections(sections);
    m_shell->setSelection(settingsSections::uxSection(navigation.section()));
    layout->addWidget(m_shell);

    connect(m_shell, &UXShell::selectionChanged, this, [this](const UXSection& section) {
        if (const std::optional<SettingsSection> chosen = settingsSections::fromId(section.id))
            m_navigation.setSection(*chosen);
    });
    connect(&navigation, &SettingsNavigation::sectionChanged, this,
            [this] { m_shell->setSelection(settingsSections::uxSection(m_navigation.section())); });
    connect(m_shell, &UXShell::closeRequested, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
}

const SettingsPage* SettingsRoot::handedIn(SettingsSection section) const
{
    const auto found = std::find_if(m_pages.begin(), m_pages.end(),
                                    [section](const SettingsPage& page) { return page.section == section; });
    return found == m_pages.end() ? nullptr : &*found;
}

QWidget* SettingsRoot::content(SettingsSection section)
{
    const SettingsPage* given = handedIn(section);
    if (!given || !given->makePage)
        return new UXPage;
    return given->makePage();
}

QWidget* SettingsRoot::toolbar(SettingsSection section)
{
    const SettingsPage* given = handedIn(section);
    return given && given->makeToolbar ? given->makeToolbar() : nullptr;
}

UXFooter SettingsRoot::footer(const AppIdentity& app)
{
    UXFooter f;
    f.linkTitle = SettingsAboutPage::coffeeTitle();
    f.linkUrl = app.coffeePage;
    f.linkIcon = [](QPainter& painter, const QRectF& rect, const QColor& color) {
        CoffeeMug::paint(painter, rect, color);
    };
    f.appName = QStringLiteral("Zivadari");
    f.version = app.versionString;
    f.appIcon = app.smallIcon;
    return f;
}

int SettingsRoot::sidebarWidth(const AppIdentity& app)
{
    QStringList titles;
    for (SettingsSection section : settingsSections::all)
        titles << settingsSections::title(section);
    return UXFooter::sidebarWidth(titles, footer(app));
}

} // namespace zv
