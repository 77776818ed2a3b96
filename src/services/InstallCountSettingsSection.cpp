#include "InstallCountSettingsSection.h"

#include "InstallCount.h"
#include "ServiceViews.h"

#include "uikit/UXButton.h"
#include "uikit/UXFont.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXLabel.h"
#include "uikit/UXLinkButton.h"
#include "uikit/UXRow.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXTrailingRow.h"

#include <QFontDatabase>

namespace zv {

namespace { } // namespace

InstallCountSettingsSection::InstallCountSettingsSection(Deps deps, Ports ports, ServiceEnvironment environment,
                                                         QWidget* parent)
    : UXGroup(std::nullopt, parent)
    , m_deps(deps)
    , m_ports(std::move(ports))
    , m_env(std::move(environment))
    , m_toggle(new UXToggleRow(ServiceViews::tr("Count this installation", "Settings › General: the counting switch")))
{
    setObjectName(QStringLiteral("installCountSettings"));
    m_toggle->setObjectName(QStringLiteral("countInstallation"));
    m_toggle->bind(&m_deps.count, &InstallCount::isEnabled, &InstallCount::isEnabledChanged, &InstallCount::setEnabled);
    add(m_toggle);

    auto* control = new UXTrailingRow(8);
    m_numberLabel = new QLabel;
    m_numberLabel->setObjectName(QStringLiteral("installationNumber"));
    m_numberLabel->setTextFormat(Qt::PlainText);
    m_numberLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(UXFont::system(13).pointSizeF());
    m_numberLabel->setFont(mono);
    control->addControl(m_numberLabel);
    m_copy = new UXButton;
    m_copy->setObjectName(QStringLiteral("copyInstallationNumber"));
    m_copy->setFont(UXFont::system(13, QFont::Medium));
    connect(m_copy, &QAbstractButton::clicked, this, [this] { copyID(m_number); });
    control->addControl(m_copy);
    add(new UXRow(ServiceViews::tr("Installation ID", "Settings › General: the label of the installation number"),
                  std::nullopt, control));

    auto* links = new UXTrailingRow;
    m_review = new UXLinkButton(
        ServiceViews::tr("Write a Review on ", "Settings › General: opens the review page") + m_env.siteHost(), 13);
    m_review->setObjectName(QStringLiteral("reviewPage"));
    connect(m_review, &QAbstractButton::clicked, this, [this] { m_env.open(reviewAddress()); });
    links->addContent(m_review);
    auto* ideas =
        new UXLinkButton(ServiceViews::tr("Suggest a Feature…", "Settings › General: opens the ideas page"), 13);
    ideas->setObjectName(QStringLiteral("ideasPage"));
    connect(ideas, &QAbstractButton::clicked, this, [this] { m_deps.count.openIdeasPage(); });
    links->addContent(ideas);
    add(new UXFreeRow(links));

    addFooterText(
        ServiceViews::tr("Once a day, Lumeno Zivadari tells ", "Settings › General: what the count sends") +
        m_env.siteHost() +
        ServiceViews::tr(" that this installation is in use, with the app version, the system version and a number "
                         "made from this computer with a one-way code, so it says nothing about the computer. Nothing "
                         "about you or your snippets.",
                         "Settings › General: what the count sends"));
    addFooterText(
        ServiceViews::tr("Use it to write a review on ", "Settings › General: what the installation number is for") +
        m_env.siteHost() +
        ServiceViews::tr(". It stands for this installation only and says nothing about you or your computer.",
                         "Settings › General: what the installation number is for"));
    m_offFooter = addFooterText(ServiceViews::tr("Reviews on the website need Count this installation turned on.",
                                                 "Settings › General: while counting is off"));
    m_offFooter->setObjectName(QStringLiteral("countOffFooter"));

    connect(&m_deps.count, &InstallCount::isEnabledChanged, this, &InstallCountSettingsSection::showCount);
    setCopied(false);
    showCount();
}

InstallCountSettingsSection::~InstallCountSettingsSection()
{
    m_deps.scheduler.cancel(m_copyReset);
}

QUrl InstallCountSettingsSection::reviewAddress() const
{
    return m_deps.count.reviewURL(m_number, m_env.language());
}

void InstallCountSettingsSection::showCount()
{
    m_number = m_deps.count.installationID();
    m_numberLabel->setText(m_number);
    m_offFooter->setVisible(!m_deps.count.isEnabled());
}

void InstallCountSettingsSection::copyID(const QString& number)
{
    if (m_ports.copyText)
        m_ports.copyText(number);
    setCopied(true);
    m_deps.scheduler.cancel(m_copyReset);
    m_copyReset = m_deps.scheduler.after(copiedDuration, [this] {
        m_copyReset = 0;
        setCopied(false);
    });
}

void InstallCountSettingsSection::setCopied(bool copied)
{
    m_copy->setText(copied
                        ? ServiceViews::tr("Copied", "Settings › General: the Copy button for a moment after copying")
                        : ServiceViews::tr("Copy", "Settings › General: copies the installation number"));
}

} // namespace zv
