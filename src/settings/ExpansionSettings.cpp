#include "ExpansionSettings.h"

#include "AppLabel.h"
#include "AppPicker.h"
#include "PrivacyNotice.h"
#include "library/LibraryEditing.h"
#include "library/SnippetStore.h"
#include "platform/Accessibility.h"
#include "platform/ApplicationCatalog.h"
#include "preferences/Preferences.h"
#include "uikit/Dialogs.h"
#include "uikit/UXBox.h"
#include "uikit/UXButton.h"
#include "uikit/UXFreeRow.h"
#include "uikit/UXGroup.h"
#include "uikit/UXIconButton.h"
#include "uikit/UXLabel.h"
#include "uikit/UXPicker.h"
#include "uikit/UXRow.h"
#include "uikit/UXSymbolLabel.h"
#include "uikit/UXToggleRow.h"
#include "uikit/UXTrailingRow.h"

#include <cmath>
#include <utility>

#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QShowEvent>

namespace zv {

ExpansionSettings::ExpansionSettings(Deps deps, QWidget* parent)
    : UXPage(parent)
    , m_deps(std::move(deps))
    , m_trusted(m_deps.accessibility.isTrusted())
{
    setObjectName(QStringLiteral("expansionSettings"));
    if (!m_deps.ports.chooseApplications)
        m_deps.ports.chooseApplications = [this](QWidget* owner) -> std::optional<QStringList> {
            AppPicker picker(m_deps.catalog.applications(), owner ? owner->window() : nullptr);
            if (picker.exec() != QDialog::Accepted)
                return std::nullopt;
            return picker.chosenIdentifiers();
        };
    addExpansionGroup();
    addPrefixGroup();
    addExcludedGroup();
    addDecisionsGroup();
}

QString ExpansionSettings::prefixTitle(const QString& prefix)
{
    return prefix.isEmpty() ? tr("None", "Settings › Expansion: no prefix character") : prefix;
}

void ExpansionSettings::addExpansionGroup()
{
    UXGroup* group = addGroup();
    m_expand = group->add(new UXToggleRow(tr("Expand abbreviations while typing", "Settings › Expansion: switch")));
    m_expand->setObjectName(QStringLiteral("expandWhileTyping"));
    m_expand->bind(&m_deps.preferences, &Preferences::expansionEnabled, &Preferences::expansionEnabledChanged,
                   &Preferences::setExpansionEnabled);

    if (m_deps.permissionRow)
        addPermissionRow(group);
    if (m_deps.ports.status) {
        m_statusRow = group->add(new UXRow(QString(), QString()));
        m_statusRow->setObjectName(QStringLiteral("expansionStatus"));
        connect(&m_deps.preferences, &Preferences::expansionEnabledChanged, this, &ExpansionSettings::refreshStatus);
        refreshStatus();
    }
    group->addFooterText(PrivacyNotice::text());
    showTrusted();
}

void ExpansionSettings::addPermissionRow(UXGroup* group)
{
    auto* allowed = new UXTrailingRow(4);
    allowed->setObjectName(QStringLiteral("accessibilityAllowed"));
    allowed->addContent(new UXSymbolLabel(QStringLiteral("checkmark.circle.fill"), 14, &UXColors::secondaryText));
    allowed->addContent(new UXLabel(tr("Allowed", "Settings › Expansion: the Accessibility permission is granted"), 13,
                                    QFont::Normal, &UXColors::secondaryText));
    m_allowed = allowed;
    m_allow = new UXButton(tr("Allow…", "Settings › Expansion: opens the welcome guide to grant Accessibility"));
    m_allow->setObjectName(QStringLiteral("allowAccessibility"));
    connect(m_allow, &UXButton::clicked, this, [this] {
        if (m_deps.ports.showPermissionWindow)
            m_deps.ports.showPermissionWindow();
    });
    auto* control = new UXTrailingRow;
    control->addControl(m_allowed);
    control->addControl(m_allow);
    m_accessibilityRow =
        group->add(new UXRow(tr("Accessibility", "Settings › Expansion: the permission row"), std::nullopt, control));
    m_accessibilityRow->setObjectName(QStringLiteral("accessibilityRow"));
}

void ExpansionSettings::addPrefixGroup()
{
    UXGroup* group = addGroup();
    const QString label = tr("Abbreviations start with", "Settings › Expansion: label of the prefix picker");
    auto* prefix = new UXPicker;
    prefix->showCharacters();
    m_prefix = prefix;
    m_prefix->setObjectName(QStringLiteral("abbreviationPrefix"));
    m_prefix->setAccessibleName(label);
    m_prefix->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const QString& choice : Preferences::prefixChoices())
        m_prefix->addItem(prefixTitle(choice), choice);
    connect(m_prefix, &QComboBox::activated, this,
            [this](int index) { changePrefix(m_prefix->itemData(index).toString()); });
    connect(&m_deps.preferences, &Preferences::prefixChanged, this, &ExpansionSettings::showPrefix);
    group->add(new UXRow(label, std::nullopt, m_prefix));
    showPrefix();

    m_sound = group->add(
        new UXToggleRow(tr("Play a sound when a snippet is inserted", "Settings › Expansion: switch for the chime")));
    m_sound->setObjectName(QStringLiteral("playSound"));
    m_sound->bind(&m_deps.preferences, &Preferences::playSound, &Preferences::playSoundChanged,
                  &Preferences::setPlaySound);
    group->addFooterText(tr("New snippets and the examples start with this character, so an abbreviation is never "
                            "typed by accident.",
                            "Settings › Expansion: under the prefix picker"));
}

void ExpansionSettings::addExcludedGroup()
{
    m_excluded = addGroup(tr("Excluded Apps", "Settings › Expansion: heading of the apps where nothing expands"));
    m_excluded->setObjectName(QStringLiteral("excludedApps"));
    m_excluded->addFooterText(
        tr("Nothing expands in these apps. The search panel still works there.", "Settings › Expansion: footer"));
    connect(&m_deps.preferences, &Preferences::excludedAppsChanged, this, &ExpansionSettings::showExcludedApps);
    showExcludedApps();
}

// Why an abbreviation did or did not expand, where the user looks for it first: beside the switch, the prefix and
// the excluded apps that decide it. What the status row cannot tell (a password field, an excluded app) is here.
void ExpansionSettings::addDecisionsGroup()
{
    if (!m_deps.ports.decisions)
        return;
    m_decisions = addGroup(tr("Recent Expansions", "Settings › Expansion: heading of the last expansion decisions"));
    m_decisions->setObjectName(QStringLiteral("expansionDecisions"));
    m_decisions->addFooterText(tr("Only the app and the abbreviation are kept, never what you type, and only until "
                                  "Lumeno Zivadari quits.",
                                  "Settings › Expansion: footer of the last expansion decisions"));
    refreshDecisions();
}

// GNOME and KDE tell no other program which Wayland window has the keyboard; only X11 windows can be told apart.
void ExpansionSettings::showExclusionLimit()
{
    if (m_exclusionLimit)
        return;
    m_exclusionLimit = m_excluded->addFooterText(
        tr("This desktop does not tell other programs which window has the keyboard, so an excluded app is "
           "recognised only while it runs as an X11 window. Sway and other wlroots compositors tell it for every "
           "window.",
           "Settings › Expansion: under the excluded apps in a Wayland session of GNOME or KDE Plasma"));
    m_exclusionLimit->setObjectName(QStringLiteral("exclusionLimitNote"));
}

void ExpansionSettings::showTrusted()
{
    if (!m_accessibilityRow)
        return;
    m_allowed->setVisible(m_trusted);
    m_allow->setVisible(!m_trusted);
}

void ExpansionSettings::showPrefix()
{
    m_prefix->setCurrentIndex(m_prefix->findData(m_deps.preferences.prefix()));
}

// The rows are made again from the list. The old ones go later: the remove button that asked for this is one of
// them and is still inside its click.
void ExpansionSettings::showExcludedApps()
{
    for (QWidget* row : m_excluded->box()->rows()) {
        row->hide();
        row->deleteLater();
    }
    const QStringList identifiers = m_deps.preferences.excludedApps();
    if (identifiers.isEmpty()) {
        auto* none = new UXLabel(tr("None", "Settings › Expansion: no excluded apps"), 13, QFont::Normal,
                                 &UXColors::secondaryText);
        m_excluded->add(new UXFreeRow(none))->setObjectName(QStringLiteral("noExcludedApps"));
    }
    for (const QString& identifier : identifiers)
        m_excluded->add(excludedRow(identifier));

    auto* content = new UXTrailingRow;
    content->setSpanning();
    m_addApp = new UXButton(tr("Add App…", "Settings › Expansion: adds an app to the excluded apps"));
    m_addApp->setObjectName(QStringLiteral("addApp"));
    connect(m_addApp, &UXButton::clicked, this, &ExpansionSettings::addExcludedApps);
    content->addContent(m_addApp);
    m_addAppRow = m_excluded->add(new UXFreeRow(content));
}

QWidget* ExpansionSettings::excludedRow(const QString& identifier)
{
    auto* content = new UXTrailingRow;
    content->setSpanning();
    content->addContent(new AppLabel(identifier, AppLabel::find(m_deps.catalog, identifier)), Qt::AlignVCenter);
    auto* remove = new UXIconButton(QStringLiteral("minus.circle"), 16, &UXColors::destructive,
                                    tr("Remove", "Settings › Expansion: removes an excluded app"));
    remove->setObjectName(QStringLiteral("removeExcludedApp"));
    remove->setIconSize(QSize(16, 16));
    connect(remove, &QToolButton::clicked, this, [this, identifier] { removeExcludedApp(identifier); });
    content->addControl(remove, Qt::AlignVCenter);
    auto* row = new UXFreeRow(content);
    row->setObjectName(QStringLiteral("excludedApp"));
    row->setProperty("identifier", identifier);
    return row;
}

void ExpansionSettings::refreshTrusted()
{
    m_trusted = m_deps.accessibility.isTrusted();
    showTrusted();
}

void ExpansionSettings::refreshStatus()
{
    if (!m_statusRow)
        return;
    const ExpansionStatus status = m_deps.ports.status();
    m_statusRow->label()->setText(status.active ? tr("Active", "Settings › Expansion: abbreviations expand now")
                                                : tr("Not active", "Settings › Expansion: nothing expands now"));
    m_statusRow->sub()->setText(status.reason);
    m_statusRow->setProperty("active", status.active);
}

// Made again only when what the decisions say changed: naming their apps reads the installed applications, and a
// refusal repeated with every key typed in an excluded app moves only its time, shown to the minute.
void ExpansionSettings::refreshDecisions()
{
    if (!m_decisions)
        return;
    QList<ExpansionDecision> decisions = m_deps.ports.decisions();
    for (ExpansionDecision& decision : decisions)
        decision.at = Date::fromSeconds(std::floor(decision.at.seconds / 60) * 60);
    if (decisions == m_shownDecisions)
        return;
    m_shownDecisions = decisions;
    for (QWidget* row : m_decisions->box()->rows()) {
        row->hide();
        row->deleteLater();
    }
    if (decisions.isEmpty()) {
        auto* none = new UXLabel(tr("Nothing typed in another app yet.", "Settings › Expansion: no decisions yet"), 13,
                                 QFont::Normal, &UXColors::secondaryText);
        m_decisions->add(new UXFreeRow(none))->setObjectName(QStringLiteral("noExpansionDecisions"));
        return;
    }
    const std::vector<InstalledApplication> installed = m_deps.catalog.applications();
    // The minute is enough to find the moment again; the seconds only make the lines longer.
    QString timeFormat = QLocale().timeFormat(QLocale::ShortFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
    for (const ExpansionDecision& decision : decisions) {
        QString name = decision.application;
        for (const InstalledApplication& application : installed) {
            if (application.identifier.compare(decision.application, Qt::CaseInsensitive) == 0)
                name = application.name;
        }
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(decision.at.seconds * 1000));
        auto* label = new UXLabel(ExpansionLog::sentence(decision, name, QLocale().toString(at.time(), timeFormat)));
        auto* row = new UXFreeRow(label);
        row->setObjectName(QStringLiteral("expansionDecision"));
        m_decisions->add(row);
    }
}

void ExpansionSettings::changePrefix(const QString& prefix)
{
    // The new prefix holds whatever the answer to the question below.
    const std::optional<QString> replaced = m_deps.preferences.replacePrefix(prefix);
    if (!replaced) {
        showPrefix();
        return;
    }
    const QString old = *replaced;
    if (!LibraryEditing::usesPrefix(m_deps.store.library(), old))
        return;
    Confirmation question;
    question.message =
        tr("Change the abbreviations that start with %1 to start with %2?",
           "Settings › Expansion: asked after a new prefix was chosen")
            .arg(old, prefix.isEmpty() ? tr("nothing", "Settings › Expansion: the empty prefix") : prefix);
    question.informativeText = tr("Only the first character changes. An abbreviation that would then be the same as "
                                  "another one stays as it is.",
                                  "Settings › Expansion: under the prefix question");
    question.confirmTitle = tr("Change", "Settings › Expansion: rewrites the abbreviations");
    question.cancelTitle = tr("Keep", "Settings › Expansion: leaves the abbreviations as they are");
    if (!m_deps.dialogs.confirm(this, question))
        return;
    const auto [changed, unchanged] = m_deps.store.changePrefix(old, prefix);
    if (unchanged < 1)
        return;
    m_deps.dialogs.inform(this,
                          tr("%n abbreviations changed", "Settings › Expansion: report after a prefix change", changed),
                          tr("%n stayed as they were, because the new abbreviation is already used.",
                             "Settings › Expansion: report after a prefix change", unchanged));
}

void ExpansionSettings::removeExcludedApp(const QString& identifier)
{
    m_deps.preferences.removeExcludedApp(identifier);
}

void ExpansionSettings::addExcludedApps()
{
    const std::optional<QStringList> chosen = m_deps.ports.chooseApplications(this);
    if (chosen)
        m_deps.preferences.addExcludedApps(*chosen);
}

// The permission is watched only while the page can be seen: a hidden settings window costs nothing.
void ExpansionSettings::showEvent(QShowEvent* event)
{
    UXPage::showEvent(event);
    refreshTrusted();
    refreshStatus();
    refreshDecisions();
    if (!m_following) {
        m_following = std::make_unique<QObject>();
        if (m_statusRow && m_deps.ports.followStatus)
            m_deps.ports.followStatus(m_following.get(), [this] { refreshStatus(); });
        if (m_decisions && m_deps.ports.followDecisions)
            m_deps.ports.followDecisions(m_following.get(), [this] { refreshDecisions(); });
    }
    if (!m_trustWatch)
        m_trustWatch =
            connect(&m_deps.accessibility, &Accessibility::trustChanged, this, &ExpansionSettings::refreshTrusted);
}

void ExpansionSettings::hideEvent(QHideEvent* event)
{
    UXPage::hideEvent(event);
    disconnect(std::exchange(m_trustWatch, {}));
    m_following.reset();
}

} // namespace zv
