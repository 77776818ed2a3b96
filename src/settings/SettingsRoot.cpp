#include "SettingsRoot.h"

#include "AnimationSettings.h"
#include "ExpansionSettings.h"
#include "GeneralPage.h"
#include "SettingsNavigation.h"

#include "clipboard/ClipboardHistorySettings.h"
#include "editor/LibraryToolbar.h"
#include "editor/LibraryView.h"
#include "uikit/CoffeeMug.h"
#include "uikit/UXPage.h"
#include "uikit/UXShell.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace zv {

namespace {

QString tr(const char* text, const char* comment = nullptr)
{
    return QCoreApplication::translate("SettingsRoot", text, comment);
}

QString coffeeTitle()
{
    return tr("Buy Me a Coffee…", "Settings: the sidebar link to the tip section of the vendor's site");
}

// The About page, built again when its links change (a review was sent).
class AboutHolder : public QWidget
{
public:
    AboutHolder(const SettingsShell& shell)
        : m_shell(shell)
    {
        setObjectName(QStringLiteral("aboutSection"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        rebuild();
        if (m_shell.watchReviewSent)
            m_shell.watchReviewSent(this, [guarded = QPointer<AboutHolder>(this)] {
                if (guarded)
                    guarded->rebuild();
            });
    }

    void rebuild()
    {
        if (m_page)
            m_page->deleteLater();
        m_page = new UXAboutPage(SettingsRoot::aboutContent(m_shell));
        m_layout->addWidget(m_page);
    }

private:
    SettingsShell m_shell;
    QVBoxLayout* m_layout;
    QPointer<UXAboutPage> m_page;
};

} // namespace

SettingsRoot::SettingsRoot(SettingsNavigation& navigation, const SettingsServices& services, const SettingsShell& shell,
                           SyncSettingsSwitch& syncSwitch, std::function<void()> onClose, UXChrome chrome,
                           QWidget* parent)
    : QWidget(parent)
    , m_navigation(navigation)
    , m_services(services)
    , m_app(shell)
    , m_syncSwitch(syncSwitch)
{
    setObjectName(QStringLiteral("settingsRoot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    //: Settings: the button at the top right that closes Settings (Esc too)
    UXShell::Pages pages;
    pages.page = [this](const UXSection& section) {
        return content(settingsSections::fromId(section.id).value_or(SettingsSection::General));
    };
    pages.accessory = [this](const UXSection& section) {
        return toolbar(settingsSections::fromId(section.id).value_or(SettingsSection::General));
    };
    m_shell = new UXShell(chrome, tr("Close", "Settings: the button at the top right that closes Settings (Esc too)"),
                          QStringLiteral("Zivadari"), footer(shell), std::move(pages));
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

QWidget* SettingsRoot::content(SettingsSection section)
{
    switch (section) {
    case SettingsSection::Snippets:
        return new LibraryView(m_services.library);
    case SettingsSection::General:
        return new GeneralPage(m_services, m_app, m_syncSwitch);
    case SettingsSection::Expansion:
        if (!m_services.accessibility || !m_services.applications)
            return new UXPage;
        return new ExpansionSettings({m_services.preferences, m_services.store, m_services.dialogs,
                                      *m_services.accessibility, m_services.scheduler, *m_services.applications,
                                      m_app.showWelcome});
    case SettingsSection::Animation:
        return new AnimationSettings(m_services.preferences, m_services.scheduler, m_services.desktop);
    case SettingsSection::Clipboard:
        if (!m_services.hotKey)
            return new UXPage;
        return new ClipboardHistorySettings(
            {m_services.preferences, *m_services.hotKey, m_services.history, m_services.sound, m_services.layout});
    case SettingsSection::About:
        return new AboutHolder(m_app);
    }
    return nullptr;
}

QWidget* SettingsRoot::toolbar(SettingsSection section)
{
    if (section != SettingsSection::Snippets)
        return nullptr;
    return new LibraryToolbar(m_services.library);
}

UXFooter SettingsRoot::footer(const SettingsShell& shell)
{
    UXFooter f;
    f.linkTitle = coffeeTitle();
    f.linkUrl = shell.coffeePage;
    f.linkIcon = [](QPainter& painter, const QRectF& rect, const QColor& color) {
        CoffeeMug::paint(painter, rect, color);
    };
    f.appName = QStringLiteral("Zivadari");
    f.version = shell.versionString;
    f.appIcon = shell.smallIcon;
    return f;
}

int SettingsRoot::sidebarWidth(const SettingsShell& shell)
{
    QStringList titles;
    for (SettingsSection section : settingsSections::all)
        titles << settingsSections::title(section);
    return UXFooter::sidebarWidth(titles, footer(shell));
}

UXAboutContent SettingsRoot::aboutContent(const SettingsShell& shell)
{
    const auto openPage = [open = shell.openVendorPage](const QString& page) {
        return [open, page] {
            if (open)
                open(page);
        };
    };
    const QString external = QStringLiteral("arrow.up.right");
    UXAboutContent content;
    content.links.push_back(
        {QUuid::createUuid(), std::nullopt, shell.siteHost, external, openPage(QStringLiteral("zivadari/"))});
    content.links.push_back({QUuid::createUuid(), std::nullopt, tr("Welcome Guide"), std::nullopt, shell.showWelcome});
    content.links.push_back({QUuid::createUuid(), std::nullopt,
                             tr("What's New", "Settings › About: the vendor's page about this version"), external,
                             openPage(QStringLiteral("whats-new"))});
    content.links.push_back({QUuid::createUuid(), std::nullopt,
                             tr("Support", "Settings › About: the vendor's support page"), external,
                             openPage(QStringLiteral("support"))});
    if (!(shell.reviewSent && shell.reviewSent()))
        content.links.push_back({QUuid::createUuid(), std::nullopt,
                                 tr("Write a Review…", "App menu, Settings and About: opens the review window"),
                                 std::nullopt, shell.showReview});
    content.links.push_back(
        {QUuid::createUuid(), std::nullopt, coffeeTitle(), external, [open = shell.openUrl, url = shell.coffeePage] {
             if (open)
                 open(url);
         }});

    content.icon = shell.icon;
    content.name = shell.displayName;
    //: Settings › About: the version line; the value is the version, such as 2.3 (41)
    content.versionLine = tr("Version %1").arg(shell.versionString);
    content.description =
        tr("Type a short abbreviation, get the full text. In every app, without an account and without a cloud.");
    content.linksTitle =
        tr("Links",
           "Settings › About: the group title above the links to the vendor's site, the Welcome Guide and "
           "reviews");
    content.privacyTitle = tr("Privacy", "Help topic");
    content.privacyHeadline = tr("Nothing you type is stored or sent anywhere");
    content.privacyText = tr("Lumeno Zivadari keeps only the last few characters you type in memory, compares them "
                             "with your abbreviations and forgets them. Nothing you type is stored, logged or sent "
                             "anywhere. Nothing expands in password fields.");
    content.privacyLink = UXAboutLink {QUuid::createUuid(), std::nullopt,
                                       tr("Privacy Policy",
                                          "The link to the privacy policy on the vendor's site, in "
                                          "About and in Help"),
                                       external, openPage(QStringLiteral("privacy"))};
    if (!shell.copyright.isEmpty())
        content.legal << shell.copyright;
    return content;
}

} // namespace zv
