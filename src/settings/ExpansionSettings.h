#pragma once

#include "expansion/ExpansionLog.h"
#include "expansion/ExpansionStatus.h"
#include "platform/Accessibility.h"
#include "uikit/UXPage.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;

namespace zv {

class ApplicationCatalog;
class Dialogs;
class Preferences;
class UXButton;
class UXGroup;
class UXLabel;
class UXRow;
class UXToggleRow;
class SnippetStore;

// The Expansion section: expansion on or off with the state of the permission it needs, the abbreviation prefix
// (offering to rewrite the abbreviations that start with the old one), the chime, and the applications in which
// nothing expands, and the last expansion decisions in words. Every control reads and writes the preferences, so a
// change made elsewhere shows at once.
class ExpansionSettings : public UXPage
{
    Q_OBJECT
public:
    // Both optional.
    struct Ports
    {
        // Opens the welcome guide, which asks for the permission; empty: "Allow…" does nothing.
        std::function<void()> showPermissionWindow;
        // Asks which applications to add: their identifiers, or nothing when cancelled. The application picker
        // when empty; tests answer themselves.
        std::function<std::optional<QStringList>(QWidget* parent)> chooseApplications = {};
        // Whether abbreviations expand now, and why not; empty: no status row.
        std::function<ExpansionStatus()> status = {};
        // The last expansion decisions, newest first; empty: no list of them.
        std::function<QList<ExpansionDecision>()> decisions = {};
        // Each connects `changed` to the notices after which status(), or decisions(), may answer differently (the
        // input method's, a pause, a new decision), with `context` as the connections' context: the page follows
        // them while it is shown. Empty: read only when the page is shown and when expansion is switched.
        std::function<void(QObject* context, std::function<void()> changed)> followStatus = {};
        std::function<void(QObject* context, std::function<void()> changed)> followDecisions = {};
    };

    struct Deps
    {
        Preferences& preferences;
        SnippetStore& store;
        Dialogs& dialogs;
        const Accessibility& accessibility;
        const ApplicationCatalog& catalog;
        // Last, so that a list of the references followed by the ports' callbacks fills both.
        Ports ports = {};
        // The session's key tap waits for the X11 permission: the page has its row. A session that types through
        // an input method has none to grant.
        bool permissionRow = true;
    };

    explicit ExpansionSettings(Deps deps, QWidget* parent = nullptr);

    void refreshTrusted();
    void refreshStatus();
    void refreshDecisions();
    void changePrefix(const QString& prefix);
    void removeExcludedApp(const QString& identifier);
    // Says under the excluded apps that this desktop names the app in front for X11 windows only.
    void showExclusionLimit();
    UXLabel* exclusionLimitNote() const { return m_exclusionLimit; }
    void addExcludedApps();

    // The picker's title of a prefix: the character itself, "None" for no prefix.
    static QString prefixTitle(const QString& prefix);

    bool trusted() const { return m_trusted; }
    bool isWatchingTrust() const { return bool(m_trustWatch); }
    bool isFollowingStatus() const { return bool(m_following); }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void addExpansionGroup();
    void addPermissionRow(UXGroup* group);
    void addPrefixGroup();
    void addExcludedGroup();
    void addDecisionsGroup();
    void showTrusted();
    void showPrefix();
    void showExcludedApps();
    QWidget* excludedRow(const QString& identifier);

    Deps m_deps;
    bool m_trusted = false;
    QMetaObject::Connection m_trustWatch;
    // The context of the status's and the decisions' notices while the page is shown.
    std::unique_ptr<QObject> m_following;
    UXRow* m_statusRow = nullptr;
    UXToggleRow* m_expand = nullptr;
    UXRow* m_accessibilityRow = nullptr;
    QWidget* m_allowed = nullptr;
    UXButton* m_allow = nullptr;
    QComboBox* m_prefix = nullptr;
    UXToggleRow* m_sound = nullptr;
    UXGroup* m_excluded = nullptr;
    UXGroup* m_decisions = nullptr;
    std::optional<QList<ExpansionDecision>> m_shownDecisions;
    QWidget* m_addAppRow = nullptr;
    UXButton* m_addApp = nullptr;
    UXLabel* m_exclusionLimit = nullptr;
};

} // namespace zv
