#include "SettingsAboutPage.h"

#include "PrivacyNotice.h"

#include <QUuid>
#include <QVBoxLayout>

namespace zv {

SettingsAboutPage::SettingsAboutPage(AppIdentity app, Ports ports, QWidget* parent)
    : QWidget(parent)
    , m_app(std::move(app))
    , m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("aboutSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    if (m_ports.watchReviewSent)
        m_ports.watchReviewSent(this, [guarded = QPointer<SettingsAboutPage>(this)] {
            if (guarded)
                guarded->rebuild();
        });
}

void SettingsAboutPage::rebuild()
{
    if (m_page)
        m_page->deleteLater();
    m_page = new UXAboutPage(content(m_app, m_ports));
    m_layout->addWidget(m_page);
}

QString SettingsAboutPage::coffeeTitle()
{
    return tr("Buy Me a Coffee…", "Settings: the sidebar link to the tip section of the vendor's site");
}

UXAboutContent SettingsAboutPage::content(const AppIdentity& app, const Ports& ports)
{
    const auto openPage = [open = ports.openVendorPage](const QString& page) {
        return [open, page] {
            if (open)
                open(page);
        };
    };
    const QString external = QStringLiteral("arrow.up.right");
    UXAboutContent content;
    content.links.push_back(
        {QUuid::createUuid(), std::nullopt, app.siteHost, external, openPage(QStringLiteral("zivadari/"))});
    content.links.push_back({QUuid::createUuid(), std::nullopt, tr("Welcome Guide"), std::nullopt, ports.showWelcome});
    content.links.push_back({QUuid::createUuid(), std::nullopt,
                             tr("What's New", "Settings › About: the vendor's page about this version"), external,
                             openPage(QStringLiteral("whats-new"))});
    content.links.push_back({QUuid::createUuid(), std::nullopt,
                             tr("Support", "Settings › About: the vendor's support page"), external,
                             openPage(QStringLiteral("support"))});
    if (!(ports.reviewSent && ports.reviewSent()))
        content.links.push_back({QUuid::createUuid(), std::nullopt,
                                 tr("Write a Review…", "App menu, Settings and About: opens the review window"),
                                 std::nullopt, ports.showReview});
    content.links.push_back(
        {QUuid::createUuid(), std::nullopt, coffeeTitle(), external, [open = ports.openUrl, url = app.coffeePage] {
             if (open)
                 open(url);
         }});

    content.icon = app.icon;
    content.name = app.displayName;
    //: Settings › About: the version line; the value is the version, such as 2.3 (41)
    content.versionLine = tr("Version %1").arg(app.versionString);
    content.description =
        tr("Type a short abbreviation, get the full text. In every app, without an account and without a cloud.");
    content.linksTitle =
        tr("Links",
           "Settings › About: the group title above the links to the vendor's site, the Welcome Guide and "
           "reviews");
    content.privacyTitle = tr("Privacy", "Help topic");
    content.privacyHeadline = PrivacyNotice::headline();
    content.privacyText = PrivacyNotice::text();
    content.privacyLink = UXAboutLink {QUuid::createUuid(), std::nullopt,
                                       tr("Privacy Policy",
                                          "The link to the privacy policy on the vendor's site, in "
                                          "About and in Help"),
                                       external, openPage(QStringLiteral("privacy"))};
    if (!app.copyright.isEmpty())
        content.legal << app.copyright;
    return content;
}

} // namespace zv
