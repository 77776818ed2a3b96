#pragma once

#include "core/Scheduler.h"
#include "platform/Accessibility.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QLabel;

namespace zv {

class KeyboardLayout;
class LoginItem;
class Preferences;
class SearchHotKey;
class UXButton;
class UXLabel;
class UXSwitch;

// The welcome guide's content: the permission to type into other applications, the search shortcut, and the tray
// icon with the "Open at login" switch. It follows the permission's notice, so a grant shows at once.
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    // The faces of the permission step: ask, then point to the settings, then done.
    enum class Face { Continue, OpenSettings, Granted };

    struct Deps
    {
        const Accessibility& accessibility;
        const Preferences& preferences;
        const KeyboardLayout* layout = nullptr;
        LoginItem* loginItem = nullptr;
        Scheduler& scheduler;
        // Whether another program holds the search shortcut; none: taken as working.
        const SearchHotKey* hotKey = nullptr;
    };

    // Each optional: an empty one leaves its button doing nothing beyond the guide's own change.
    struct Ports
    {
        std::function<void()> done;
        // Turns on what typing into other applications needs (on Linux: the accessibility bus).
        std::function<void()> requestTrust;
        std::function<void()> openAccessibilitySettings;
        std::function<void()> showGeneralSettings;
        std::function<void()> refreshExpander;
        std::function<void(const QString& error)> showLoginItemError;
    };

    static constexpr int width = 560;

    WelcomeView(Deps sources, Ports actions, QWidget* parent = nullptr);

    Face face() const;
    bool granted() const { return m_granted; }
    // A change of the permission is shown and handed to the expander.
    void trustChanged();

private:
    QWidget* makeHeader();
    QWidget* makeStep(int number, const QString& title, UXLabel* text, QWidget* control);
    QWidget* makePermissionControl();
    QWidget* makeLoginSwitch();
    void update();
    void launchAtLoginChanged(bool on);
    QString searchStepText() const;

    Deps m_sources;
    Ports m_actions;
    bool m_granted = false;
    bool m_requested = false;

    UXLabel* m_permissionText = nullptr;
    UXLabel* m_searchText = nullptr;
    UXLabel* m_trayText = nullptr;
    QLabel* m_checkMark = nullptr;
    UXButton* m_continue = nullptr;
    UXButton* m_openSettings = nullptr;
    UXButton* m_doneButton = nullptr;
    UXSwitch* m_loginSwitch = nullptr;
};

} // namespace zv
